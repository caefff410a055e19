// Clang's thread-safety annotations: which lock guards which field, and
// which functions take, release or need a lock. The clang build checks them
// with -Wthread-safety; other compilers see nothing.
#pragma once

#if defined(__clang__)
#define HUX_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define HUX_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(name) HUX_THREAD_ANNOTATION(capability(name))
#define SCOPED_CAPABILITY HUX_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(lock) HUX_THREAD_ANNOTATION(guarded_by(lock))
#define PT_GUARDED_BY(lock) HUX_THREAD_ANNOTATION(pt_guarded_by(lock))
#define ACQUIRED_AFTER(...) HUX_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define REQUIRES(...) HUX_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define REQUIRES_SHARED(...) HUX_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
#define ACQUIRE(...) HUX_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define ACQUIRE_SHARED(...) HUX_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
#define RELEASE(...) HUX_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define RELEASE_SHARED(...) HUX_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))
#define RELEASE_GENERIC(...) HUX_THREAD_ANNOTATION(release_generic_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) HUX_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) HUX_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define RETURN_CAPABILITY(x) HUX_THREAD_ANNOTATION(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS HUX_THREAD_ANNOTATION(no_thread_safety_analysis)
