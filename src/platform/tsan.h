#pragma once
// Hand-off marks for the ThreadSanitizer run (bash scripts/test.sh tsan).
//
// Debian's Qt is not built with ThreadSanitizer, so it cannot see the order
// that Qt's own locks give to a hand-off between threads: a closure posted
// with QMetaObject::invokeMethod (queued), a task given to QThreadPool, what
// a thread did, read after QThread::finished or wait(). Each such hand-off
// says so itself, and whatever the giving thread wrote before it is then
// ordered before whatever the taking thread does after it, as Qt's lock
// orders it in truth:
//   - a closure posted or given to a pool: TSAN_HANDOFF(closure) in place of
//     the closure. Qt builds the object it posts from the closure inside the
//     posting call, so a mark in front of that call would come too early:
//     the wrapper releases when it is moved into that object and acquires
//     when it is called (or destroyed uncalled) on the other thread;
//   - a thread's end: TSAN_RELEASE(p) as the thread's last step and
//     TSAN_ACQUIRE(p) after wait() or in the finished handler, with the same
//     address p (the thread object, or the result both sides hold).
//
// In every other build the marks are empty and TSAN_HANDOFF(c) is c.
#if defined(__SANITIZE_THREAD__)
#define SORVANTO_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SORVANTO_TSAN 1
#endif
#endif

#ifdef SORVANTO_TSAN
#include <sanitizer/tsan_interface.h>

#include <utility>

#define TSAN_RELEASE(p) __tsan_release(const_cast<void *>(static_cast<const volatile void *>(p)))
#define TSAN_ACQUIRE(p) __tsan_acquire(const_cast<void *>(static_cast<const volatile void *>(p)))
#define TSAN_HANDOFF(...) (::platform::tsan::HandOff(__VA_ARGS__))

namespace platform::tsan {

// The closure as the object Qt keeps it in: its own address is the mark.
// Released when it is moved into that object, acquired when it is called;
// released again after the call, as the object may be freed by the thread
// that posted it (Qt counts its references), and acquired when it goes.
template <class F>
class HandOff {
public:
    explicit HandOff(F f) : m_f(std::move(f)) {}
    HandOff(HandOff &&o) : m_f(std::move(o.m_f)) { TSAN_RELEASE(this); }
    HandOff(const HandOff &o) : m_f(o.m_f) { TSAN_RELEASE(this); }
    HandOff &operator=(const HandOff &) = delete;
    ~HandOff() { TSAN_ACQUIRE(this); }

    template <class... A>
    decltype(auto) operator()(A &&...a)
    {
        TSAN_ACQUIRE(this);
        const Done done{this};
        return m_f(std::forward<A>(a)...);
    }

private:
    struct Done {
        const void *mark;
        ~Done() { TSAN_RELEASE(mark); }
    };
    F m_f;
};

} // namespace platform::tsan
#else
#define TSAN_RELEASE(p) static_cast<void>(0)
#define TSAN_ACQUIRE(p) static_cast<void>(0)
#define TSAN_HANDOFF(...) (__VA_ARGS__)
#endif
