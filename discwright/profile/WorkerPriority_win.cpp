// The write job's worker runs below normal priority, so the editor stays responsive.
#include <windows.h>

#include "discwright/profile/WriteJob.h"

namespace writejob {

void LowerCurrentThreadPriority() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

}  // namespace writejob
