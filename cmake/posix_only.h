// SPDX-License-Identifier: MIT
// Forced into every source of the POSIX-only build. The program sees only
// POSIX.1-2008; but libc++ on a recent glibc uses one of glibc's extensions
// in its own <mutex> and <condition_variable>, which glibc declares only
// with _GNU_SOURCE. It is declared here, for the C++ library alone.
#pragma once

#include <pthread.h>
#include <time.h>

#if defined(__GLIBC__)
extern "C" int pthread_cond_clockwait(pthread_cond_t*, pthread_mutex_t*, clockid_t,
                                      const struct timespec*);
#endif
