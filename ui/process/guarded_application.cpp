/*
 * Sends any exception escaping an event's delivery to ReportCurrentException rather than letting
 * it propagate out of notify.
 */
#include "ui/process/guarded_application.h"

#include "ui/process/fatal_error.h"

namespace ui {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportCurrentException();
  }
}

}  // namespace ui
