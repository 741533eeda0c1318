#pragma once
// An upper bound on a step that could hang for ever (a loop that makes no
// progress): when the step has not ended in time, the test program ends at
// once with a failure that names the step, so a regression fails the suite
// instead of holding it up.

#include "support/Zeitgrenze.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

class Wachhund {
public:
    Wachhund(qint64 ms, QByteArray schritt)
        : m_thread([this, ms = zeitGrenzeMs(ms), schritt = std::move(schritt)] {
              std::unique_lock<std::mutex> l(m_mutex);
              if (m_cv.wait_for(l, std::chrono::milliseconds(ms), [this] { return m_fertig; }))
                  return;
              std::fprintf(stderr, "FAIL!  : %s did not end within %lld ms (it hangs)\n", schritt.constData(),
                           static_cast<long long>(ms));
              std::fflush(stderr);
              std::_Exit(1);
          })
    {}
    ~Wachhund()
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_fertig = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    Wachhund(const Wachhund &) = delete;
    Wachhund &operator=(const Wachhund &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_fertig = false;
    std::thread m_thread; // last: it starts once the members it waits on stand
};
