/*
 * Stops the program through the fatal error path when GB18030 conversion is missing.
 */
#include "ui/window/missing_gb18030_converter.h"

#include "ui/process/fatal_error.h"

namespace ui {

void ReportMissingGb18030Converter() {
  ReportFatalError("系统缺少 GB18030 字符集转换模块");
}

}  // namespace ui
