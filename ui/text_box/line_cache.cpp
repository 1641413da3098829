#include "ui/text_box/line_cache.h"

#include <algorithm>

namespace ui {
namespace {

// How many lines after an edit may differ before the old ones are given up.
constexpr int kLinesToMeet = 48;
// Old and new lines must meet this far past an edit, beyond the reach of
// the break rules' context, before the old ones are taken as they are.
constexpr qsizetype kMeetingDistance = 64;
// Past this many paragraphs with remembered lines, the short ones go.
constexpr std::size_t kParagraphsKept = 4096;
// Characters wrapped ahead per idle moment: about a millisecond's work.
constexpr qsizetype kWrapAheadSlice = 32768;

}  // namespace

LineCache::LineCache(const TextStore& store, const QFont& font, QTextOption::WrapMode mode)
    : store_(store), wrapper_(std::make_unique<LineWrapper>(font, mode)) {}

LineCache::~LineCache() = default;

bool LineCache::SetWidth(qreal width) {
  const qreal before = wrapper_->Width();
  wrapper_->SetWidth(width);
  if (wrapper_->Width() == before) return false;
  lines_.clear();
  return true;
}

void LineCache::SetFont(const QFont& font) {
  const qreal width = wrapper_->Width();
  wrapper_ = std::make_unique<LineWrapper>(font, wrapper_->Mode());
  wrapper_->SetWidth(width);
  lines_.clear();
}

Line LineCache::LineOf(qsizetype position) {
  const qsizetype paragraph = store_.ParagraphAt(position);
  return LineInParagraph(paragraph, position - store_.ParagraphStart(paragraph));
}

const std::vector<qsizetype>& LineCache::Starts(qsizetype paragraph) {
  return LinesOf(paragraph, store_.Paragraph(paragraph).size()).starts;
}

bool LineCache::WrapAhead() {
  const qsizetype last = store_.ParagraphCount() - 1;
  ParagraphLines& lines = lines_[last];
  if (!lines.complete) LinesOf(last, lines.starts.back() + kWrapAheadSlice);
  return lines_[last].complete;
}

LineCache::ParagraphLines& LineCache::LinesOf(qsizetype paragraph, qsizetype until) {
  ParagraphLines& lines = lines_[paragraph];
  if (lines.complete || lines.starts.back() > until) return lines;
  const QStringView text = store_.Paragraph(paragraph);
  // After an edit, a few lines are found one by one to see whether they
  // meet the old ones again; most edits move a line or two at most.
  for (int tries = 0; !lines.before.empty() && tries < kLinesToMeet; ++tries) {
    std::vector<qsizetype>& starts = lines.starts;
    std::vector<qsizetype>& before = lines.before;
    const std::size_t known = starts.size();
    const bool complete = wrapper_->Extend(text, starts, starts.back());
    for (std::size_t i = known; i < starts.size(); ++i) {
      const auto ahead = std::lower_bound(before.begin(), before.end(), starts[i]);
      if (ahead != before.end() && *ahead == starts[i] && starts[i] >= lines.beforeFrom) {
        starts.resize(i + 1);
        starts.insert(starts.end(), ahead + 1, before.end());
        lines.complete = lines.beforeComplete;
        before.clear();
        return LinesOf(paragraph, until);
      }
    }
    if (complete) {
      lines.complete = true;
      break;
    }
    before.erase(before.begin(), std::lower_bound(before.begin(), before.end(), starts.back()));
    if (starts.back() > until) return lines;
  }
  lines.before.clear();
  if (!lines.complete && lines.starts.back() <= until) {
    lines.complete = wrapper_->Extend(text, lines.starts, until);
  }
  return lines;
}

Line LineCache::LineInParagraph(qsizetype paragraph, qsizetype offset) {
  ParagraphLines& lines = LinesOf(paragraph, offset);
  const auto after = std::upper_bound(lines.starts.begin(), lines.starts.end(), offset);
  return LineAtIndex(paragraph, (after - lines.starts.begin()) - 1);
}

Line LineCache::LineAtIndex(qsizetype paragraph, qsizetype index) {
  ParagraphLines* lines = &lines_[paragraph];
  // One line more than asked for gives the asked line's end.
  while (!lines->complete && static_cast<qsizetype>(lines->starts.size()) <= index + 1) {
    lines = &LinesOf(paragraph, lines->starts.back());
  }
  const auto count = static_cast<qsizetype>(lines->starts.size());
  index = std::clamp<qsizetype>(index, 0, count - 1);
  Line line;
  line.paragraph = paragraph;
  line.index = index;
  line.start = lines->starts[static_cast<std::size_t>(index)];
  line.end = index + 1 < count ? lines->starts[static_cast<std::size_t>(index + 1)]
                               : store_.Paragraph(paragraph).size();
  return line;
}

bool LineCache::IsLastOfParagraph(const Line& line) const {
  return line.end >= store_.Paragraph(line.paragraph).size();
}

bool LineCache::NextLine(Line& line) {
  if (!IsLastOfParagraph(line)) {
    line = LineAtIndex(line.paragraph, line.index + 1);
    return true;
  }
  if (line.paragraph + 1 >= store_.ParagraphCount()) return false;
  line = LineAtIndex(line.paragraph + 1, 0);
  return true;
}

bool LineCache::PreviousLine(Line& line) {
  if (line.index > 0) {
    line = LineAtIndex(line.paragraph, line.index - 1);
    return true;
  }
  if (line.paragraph == 0) return false;
  const qsizetype paragraph = line.paragraph - 1;
  const ParagraphLines& lines = LinesOf(paragraph, store_.Paragraph(paragraph).size());
  line = LineAtIndex(paragraph, static_cast<qsizetype>(lines.starts.size()) - 1);
  return true;
}

qsizetype LineCache::AbsoluteStart(const Line& line) const {
  return store_.ParagraphStart(line.paragraph) + line.start;
}

void LineCache::ForgetAfterEdit(qsizetype position, qsizetype removed, qsizetype inserted,
                                qsizetype removedBreaks, qsizetype addedBreaks) {
  const qsizetype paragraph = store_.ParagraphAt(position);
  const qsizetype offset = position - store_.ParagraphStart(paragraph);
  const qsizetype shift = addedBreaks - removedBreaks;
  const bool prune = lines_.size() > kParagraphsKept;
  std::unordered_map<qsizetype, ParagraphLines> kept;
  for (auto& [index, lines] : lines_) {
    if (prune && lines.starts.size() < 64 && index != paragraph) continue;
    if (index < paragraph) {
      kept.emplace(index, std::move(lines));
    } else if (index == paragraph) {
      // Lines before the edited one keep their starts, less one: in word
      // wrap a shortened word may move up to the line before.
      std::vector<qsizetype>& starts = lines.starts;
      const auto edited = std::lower_bound(starts.begin(), starts.end(), offset);
      const qsizetype keep = std::max<qsizetype>(1, (edited - starts.begin()) - 1);
      lines.before.clear();
      if (shift == 0 && removedBreaks == 0) {
        // The old starts past the edit, where the same text now stands.
        const qsizetype delta = inserted - removed;
        const auto past = std::upper_bound(edited, starts.end(), offset + removed);
        for (auto it = past; it != starts.end(); ++it) lines.before.push_back(*it + delta);
        lines.beforeComplete = lines.complete;
        lines.beforeFrom = offset + inserted + kMeetingDistance;
      }
      starts.resize(static_cast<std::size_t>(keep));
      lines.complete = false;
      kept.emplace(index, std::move(lines));
    } else if (index > paragraph + removedBreaks) {
      kept.emplace(index + shift, std::move(lines));
    }
  }
  lines_ = std::move(kept);
}

}  // namespace ui
