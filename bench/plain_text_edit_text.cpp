#include "bench/plain_text_edit_text.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#include "ui/window/code_page_bridge.h"

namespace baseline {

cipher::Text ReadBoxText(const QPlainTextEdit& box) {
  // The raw text keeps no-break spaces that toPlainText() would turn into
  // ordinary ones; block breaks come back as U+2029 and the bridge reads
  // them as line breaks.
  return ui::BoxTextToBytes(box.document()->toRawText());
}

void WriteBoxText(QPlainTextEdit& box, const cipher::Text& text) {
  box.setPlainText(ui::BytesToBoxText(text));
}

}  // namespace baseline
