// The date check: the request to the host and its two answers.

#include <functional>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "host/CrossPlat.h"
#include "host/HostCall.h"
#include "host/HostClient.h"

namespace {

const hostcall::Method kCalendarCheck{"calendarCheck", "()V"};

// Either may be empty; each answer tests its own handler and otherwise uses the client's method.
struct DateHandlers {
    std::function<void()> onDate;
    std::function<void()> onFailure;
};

// Read and written on the main thread only: the answers reach them through the task queue.
DateHandlers& dateHandlers() {
    static DateHandlers handlers;
    return handlers;
}

} // namespace

void CrossPlat::setDateHandlers(std::function<void()> onDate, std::function<void()> onFailure) {
    // Replaces both together: an empty argument clears that handler instead of keeping the earlier
    // one.
    dateHandlers() = DateHandlers{std::move(onDate), std::move(onFailure)};
}

void CrossPlat::checkCalendarDate() {
    HostClient* client = HostClient::current();
    // Comes before the host call, so the client hears of the check even when the host lacks the
    // method. The second call, with true, follows only when the host call gave an answer.
    if (client) client->dateCheckStarted(false);
    if (!hostcall::call(kCalendarCheck)) return;
    if (client) client->dateCheckStarted(true);
}

extern "C" {

void Java_com_duzezorizovareru_numbrel_AppActivity_passCalendarDate(void*, void*, int year, int month,
                                                                    int day) {
    // Host thread: nothing here but the hand-over.
    engine::Director::get().getTaskQueue().post([year, month, day] {
        // Looked up when the task runs, not when it is posted; if no client is left by then, the
        // answer is dropped.
        HostClient* client = HostClient::current();
        if (!client) return;
        client->dateAnswerArrived(year, month, day);
        // Has to precede onDate, which takes no arguments and so relies on the date already being
        // stored.
        client->storeDate(year, month, day);
        if (dateHandlers().onDate) {
            dateHandlers().onDate();
        } else {
            client->processDate();
        }
    });
}

void Java_com_duzezorizovareru_numbrel_AppActivity_failedPassCalendarDate(void*, void*) {
    engine::Director::get().getTaskQueue().post([] {
        HostClient* client = HostClient::current();
        if (!client) return;
        client->dateFailureArrived();
        if (dateHandlers().onFailure) {
            dateHandlers().onFailure();
        } else {
            client->dateFailed();
        }
    });
}
}
