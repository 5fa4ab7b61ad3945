#include "report.h"

namespace demo {

// Outside a page the summary line is the whole report.
void send_report(const Report&) {}

}  // namespace demo
