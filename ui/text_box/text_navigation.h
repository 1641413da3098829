// Where the caret and the ends of a selection may stand in a box's text, and
// where character, word, sentence and line moves take them, as Qt's own text
// boxes find them.
//
// Every answer is worked out from a stretch of the caret's paragraph, never
// from the whole text, so a move costs the same in a 64 MiB text as in a
// short one. A stretch starts where a character surely starts (two plain
// characters meet), so the boundary rules see inside it what they would see
// in the whole paragraph; it grows until the answer lies inside it.
//
// Positions are never handed out inside a character: a move stops only where
// a user-perceived character (a grapheme cluster, however long) begins or
// ends, and a position from outside (a screen reader, an input method) is
// never taken inside a surrogate pair.
#pragma once

#include <QtGlobal>
#include <utility>

namespace ui {

class TextStore;

// The position itself when it starts a code point, else the start of the
// surrogate pair it is inside; clamped into the text.
qsizetype CodePointStart(const TextStore& store, qsizetype position);

// Whether a character boundary (grapheme cluster) falls at position.
bool IsCharacterBoundary(const TextStore& store, qsizetype position);

// The next and previous character boundary; a line break is one character.
qsizetype NextCharacter(const TextStore& store, qsizetype position);
qsizetype PreviousCharacter(const TextStore& store, qsizetype position);
// One code point back: what Backspace takes off.
qsizetype PreviousCodePoint(const TextStore& store, qsizetype position);

// Ctrl+Right and Ctrl+Left: a word is a run of anything but white space and
// the ASCII word separators (. , ? ! @ # $ : ; - < > [ ] ( ) { } = / + % & ^
// * ' " ` ~ | \), or a run of separators; a move skips the white space after
// it. At a paragraph's end or start the move crosses the line break.
qsizetype NextWord(const TextStore& store, qsizetype position);
qsizetype PreviousWord(const TextStore& store, qsizetype position);

// The word around position, as a double click and a screen reader see it:
// from the start of the word at or before it to that word's end.
std::pair<qsizetype, qsizetype> WordAt(const TextStore& store, qsizetype position);

// The sentence around position, within its paragraph.
std::pair<qsizetype, qsizetype> SentenceAt(const TextStore& store, qsizetype position);

}  // namespace ui
