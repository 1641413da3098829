/*
 * Keeps the box's text in a TextStore and records every replacement on an undo list. Replace
 * applies a change, then either merges it into the last edit (a run of typing or erasing) or
 * pushes a new edit, and it clears redo. Undo and Redo pop edits, apply them reversed or forward,
 * and move them to the other list. Both reset merging, so the next keystroke starts a new step.
 */
#include "ui/text_box/text_document.h"

#include <algorithm>

namespace ui {

void TextDocument::SetText(QString text) {
  store_.SetText(std::move(text));
  undo_.clear();
  redo_.clear();
  merging_ = false;
}

TextDocument::Change TextDocument::Replace(qsizetype start, qsizetype end, const QString& text,
                                           Step step, qsizetype caretBefore) {
  // The removed text is read before Apply changes the store, and line breaks are normalised so
  // that inserted matches what the store holds.
  Change change{start, store_.Text().mid(start, end - start), TextStore::NormaliseLineBreaks(text)};
  Apply(change, false);
  if (!Merge(change, step)) {
    // kJoinsPrevious on an empty history starts a step of its own.
    const bool joins = step == Step::kJoinsPrevious && !undo_.empty();
    // The caret is kept only when it differs from start; -1 puts the caret after the restored
    // text.
    undo_.push_back({change, joins, caretBefore != start && !joins ? caretBefore : -1});
  }
  redo_.clear();
  merging_ = step == Step::kTyping || step == Step::kErasing;
  lastStep_ = step;
  return change;
}

bool TextDocument::Merge(const Change& change, Step step) {
  if (!merging_ || step != lastStep_ || undo_.empty()) return false;
  Change& last = undo_.back().change;
  if (step == Step::kTyping) {
    // Typing merges only at the end of the last insertion: "ab" at 3, then "c" at 5, gives "abc"
    // at 3.
    if (!change.removed.isEmpty() || last.position + last.inserted.size() != change.position) {
      return false;
    }
    last.inserted += change.inserted;
    return true;
  }
  if (step != Step::kErasing || !change.inserted.isEmpty() || !last.inserted.isEmpty()) {
    return false;
  }
  // Backspace example: the last edit removed "b" at 4, and "a" is now removed at 3; since 3+1
  // equals 4, the edit becomes "ab" at 3.
  if (change.position + change.removed.size() == last.position) {  // Backspace
    last.removed.prepend(change.removed);
    last.position = change.position;
    return true;
  }
  if (change.position == last.position) {  // Delete
    last.removed += change.removed;
    return true;
  }
  return false;
}

TextDocument::Change TextDocument::Apply(const Change& change, bool reverse) {
  const QString& out = reverse ? change.inserted : change.removed;
  const QString& in = reverse ? change.removed : change.inserted;
  store_.Remove(change.position, out.size());
  store_.Insert(change.position, in);
  return {change.position, out, in};
}

TextDocument::Replay TextDocument::Undo() {
  Replay replay;
  bool more = !undo_.empty();
  while (more) {
    Edit edit = std::move(undo_.back());
    undo_.pop_back();
    // A joined edit pulls the edit beneath it back with it.
    more = edit.joinsPrevious && !undo_.empty();
    replay.changes.push_back(Apply(edit.change, true));
    replay.caret = edit.caretBefore >= 0 ? edit.caretBefore
                                         : edit.change.position + edit.change.removed.size();
    redo_.push_back(std::move(edit));
  }
  merging_ = false;
  return replay;
}

TextDocument::Replay TextDocument::Redo() {
  Replay replay;
  bool more = !redo_.empty();
  while (more) {
    Edit edit = std::move(redo_.back());
    redo_.pop_back();
    // The flag belongs to the later edit, so redo checks the next edit's flag.
    more = !redo_.empty() && redo_.back().joinsPrevious;
    replay.changes.push_back(Apply(edit.change, false));
    replay.caret = edit.change.position + edit.change.inserted.size();
    undo_.push_back(std::move(edit));
  }
  merging_ = false;
  return replay;
}

}  // namespace ui
