// The bridge's forms for whole boxes. They live apart from the conversion
// itself, which needs Qt Core only (the fuzz target links it without the
// widgets).
#include "ui/window/code_page_bridge_boxes.h"

#include <QLineEdit>

#include "ui/text_box/text_box.h"
#include "ui/window/code_page_bridge.h"

namespace ui {

cipher::Text ReadBoxText(const TextBox& box) {
  // The box keeps every line break as LF; the bridge makes each CR LF.
  return BoxTextToBytes(box.PlainText());
}

cipher::Text ReadBoxText(const QLineEdit& box) {
  return BoxTextToBytes(box.text());
}

void WriteBoxText(TextBox& box, const cipher::Text& text) {
  box.SetPlainText(BytesToBoxText(text));
}

void WriteBoxText(QLineEdit& box, const cipher::Text& text) {
  box.setText(BytesToBoxText(text));
}

}  // namespace ui
