// A box's text and its history, without a widget: every edit is one
// replacement of a range by a text, kept for undo and redo.
//
// Characters typed one after another undo as one step, as in Qt's boxes,
// and so do characters erased one after another by Backspace or Delete
// (one after another in the text: the caret may wander off and come back
// in between); a
// paste, a new line and an input method's commit are steps of their own,
// and a step may be made of several replacements (a move by drag and drop
// is a removal and an insertion).
#pragma once

#include <QString>
#include <algorithm>
#include <vector>

#include "ui/text_box/text_store.h"

namespace ui {

class TextDocument {
 public:
  // One replacement as it was applied to the text.
  struct Change {
    qsizetype position = 0;
    QString removed;
    QString inserted;

    // Where a position of the text before stands after the change: before
    // it, where it was; in or after the replaced range, moved by the
    // change's length (a position in the range goes after the new text).
    qsizetype Follow(qsizetype p) const {
      const qsizetype end = position + removed.size();
      return p < position ? p : std::max(p, end) - removed.size() + inserted.size();
    }
  };
  // What an undo or a redo did: its replacements in the order applied, and
  // where the caret goes afterwards: after the text the last one put in, as
  // in Qt's boxes.
  struct Replay {
    std::vector<Change> changes;
    qsizetype caret = 0;
  };
  enum class Step {
    kTyping,         // joins the typing just before it
    kErasing,        // joins the erasing just before it
    kOwn,            // a step of its own
    kJoinsPrevious,  // part of the step just before it
  };

  const TextStore& Store() const { return store_; }

  // Replaces the whole text and forgets the history.
  void SetText(QString text);
  // Replaces the characters from start to end (each at a code point's start
  // and in the text) with text. Returns what changed. A step that begins
  // away from the caret (an input method's commit, a drop) names where the
  // caret stood, and its undo puts the caret back there, as Qt's boxes do.
  Change Replace(qsizetype start, qsizetype end, const QString& text, Step step,
                 qsizetype caretBefore = -1);

  bool IsUndoAvailable() const { return !undo_.empty(); }
  bool IsRedoAvailable() const { return !redo_.empty(); }
  Replay Undo();
  Replay Redo();

 private:
  struct Edit {
    Change change;
    bool joinsPrevious;
    qsizetype caretBefore;
  };

  Change Apply(const Change& change, bool reverse);
  // Adds the change to the last step when it continues it; returns whether
  // it did.
  bool Merge(const Change& change, Step step);

  TextStore store_;
  std::vector<Edit> undo_;
  std::vector<Edit> redo_;
  // Whether the next edit of the same kind as the last joins it.
  bool merging_ = false;
  Step lastStep_ = Step::kOwn;
};

}  // namespace ui
