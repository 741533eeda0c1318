#pragma once
// One transfer driven on a libcurl multi handle, so that a stop is seen
// within a short poll instead of at libcurl's own progress call, which comes
// only about once a second while nothing moves. Used by the HTTP and FTP
// layers.

#include <QLoggingCategory>

#include <curl/curl.h>

#include <functional>

namespace platform::curlmulti {

// How long a transfer waits for its sockets at most before it asks again
// whether it should stop.
constexpr int kStopCheckMs = 50;

struct Outcome {
    CURLcode result = CURLE_OK; // CURLE_ABORTED_BY_CALLBACK when stopped
    bool stopped = false;
};

// Drives `easy`, already added to `multi`, until it is done or `shouldStop`
// answers true (asked before and after each wait). The handle stays in the
// multi handle; the caller removes it. A multi handle that fails is logged
// in the caller's area.
Outcome drive(CURLM *multi, CURL *easy, const std::function<bool()> &shouldStop, const QLoggingCategory &(*area)());

} // namespace platform::curlmulti
