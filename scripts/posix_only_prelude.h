// Included first by the test script's POSIX-only compile. The C++ library
// itself reaches for a few GNU extensions of the thread library, which the
// strict feature macros hide; only those uses are switched off here, so that
// any Linux-only call of the project's own still fails to compile.
#include <bits/c++config.h>
#undef _GLIBCXX_USE_PTHREAD_COND_CLOCKWAIT
#undef _GLIBCXX_USE_PTHREAD_MUTEX_CLOCKLOCK
#undef _GLIBCXX_USE_PTHREAD_RWLOCK_CLOCKLOCK
#undef _GLIBCXX_HAVE_LINUX_FUTEX
