/*
 * Starts from the plain interval and changes the wait only past its guards: a missing push offer
 * keeps the interval, an offer starts the push wait.
 */
#include "core/pass_session.h"

WaitAfterPass ChooseWaitAfterPass(MailProtocol protocol, bool autoFilterRunning, int intervalMs,
                                  bool passWentWell, const PushPoint& point) {
    WaitAfterPass next;
    if (protocol != MailProtocol::Imap || !autoFilterRunning || !passWentWell)
        return next;
    if (!point.offered) {
        next.mode = WaitMode::IntervalWithoutPush;
        next.intervalMs = intervalMs;
        return next;
    }
    next.startPush = true;
    next.seenUidNext = point.next;
    return next;
}
