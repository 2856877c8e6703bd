// The scanner library's test backend ends its reader thread with an asynchronous pthread_cancel,
// even as the thread is freeing its buffer after the last write: now and then it dies holding
// the allocator's lock, and the scan hangs. In the test programs the request is refused; the
// reader then ends by itself at its next write, which fails once the scan has closed its pipe.
#include <pthread.h>

extern "C" int pthread_cancel(pthread_t) {
    return 0;
}
