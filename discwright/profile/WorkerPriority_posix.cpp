// The write job's worker runs below normal priority (natively: a higher nice value for
// the calling thread, which Linux keeps per thread).
#include <sys/resource.h>

#include <cerrno>

#include "discwright/profile/WriteJob.h"

namespace writejob {

void LowerCurrentThreadPriority() {
  errno = 0;
  const int now = getpriority(PRIO_PROCESS, 0);
  if (errno == 0 && now < 19) setpriority(PRIO_PROCESS, 0, now + 1);
}

}  // namespace writejob
