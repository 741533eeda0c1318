/*
 * Drives one easy handle on a multi handle. Each round performs, collects a finished message, and
 * ends on a multi error, on an empty run or on a stop. Otherwise it waits on the sockets for at
 * most kStopCheckMs, or until a curl_multi_wakeup, and repeats.
 */
#include "platform/curlmulti.h"

namespace platform::curlmulti {

Outcome drive(CURLM *multi, CURL *easy, const std::function<bool()> &shouldStop, const QLoggingCategory &(*area)())
{
    Outcome out;
    for (;;) {
        int running = 0;
        const CURLMcode mc = curl_multi_perform(multi, &running);
        int left = 0;
        // A done message for this handle wins over a multi error from the same round. Messages for
        // other handles are read and dropped.
        while (CURLMsg *msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                out.result = msg->data.result;
                return out;
            }
        }
        if (mc != CURLM_OK) {
            qCWarning(area) << "transfer broke off:" << curl_multi_strerror(mc);
            out.result = CURLE_RECV_ERROR;
            return out;
        }
        if (running == 0) {
            qCWarning(area) << "transfer ended without a result";
            out.result = CURLE_RECV_ERROR;
            return out;
        }
        if (shouldStop()) {
            out.result = CURLE_ABORTED_BY_CALLBACK;
            out.stopped = true;
            return out;
        }
        curl_multi_poll(multi, nullptr, 0, kStopCheckMs, nullptr);
        if (shouldStop()) {
            out.result = CURLE_ABORTED_BY_CALLBACK;
            out.stopped = true;
            return out;
        }
    }
}

} // namespace platform::curlmulti
