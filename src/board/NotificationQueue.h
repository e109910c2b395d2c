#pragma once
// The notifications of the play scene: one label that slides the rules' texts across the screen
// one after another, behind the board. Owned by the scene, whose board layout places it.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Types.h"

namespace engine {
class Label;
}

class GameApp;
namespace rules {
struct Notification;
struct Notifications;
} // namespace rules
struct BoardView;
namespace engine {
class Node;
}

class NotificationQueue {
public:
    /// What the queue needs of the scene it plays in.
    class Host {
    public:
        virtual GameApp* notificationApp() const = 0;
        /// The node the label is a child of.
        virtual engine::Node& notificationLayer() = 0;
        /// Nothing new shows: the game ended, or the level keeps its notifications queued.
        virtual bool notificationsHeld() const = 0;
        virtual bool selectorGame() const = 0;
        /// Forever tints node through the rows' colours.
        virtual void tintThroughRows(engine::Node* node, float period) = 0;

    protected:
        ~Host() = default;
    };

    NotificationQueue(const BoardView& view, Host& host) : view_(view), host_(host) {}
    NotificationQueue(const NotificationQueue&) = delete;
    NotificationQueue& operator=(const NotificationQueue&) = delete;

    /// Makes the label, a child of the scene, halfway between the centre tile and the bottom
    /// row's label (lower in selector games: the fuse needs the room).
    void build();

    /// The text of a notification the rules queued, in the player's language.
    std::string textOf(const rules::Notification& note) const;
    /// Queues the rules' notifications in their order.
    void addAll(const rules::Notifications& notes);
    void add(const std::string& text, bool quick);
    /// Shows the first queued notification if the label is free.
    void check();
    /// The label is on its way across the screen (its actions hold it).
    bool isMoving() const;

    /// The colour a lock-out notification shows in: the label of the row that locked out last.
    engine::Color3B lockoutColour;
    // A few at most wait at once; a vector keeps its room where a deque takes and frees blocks.
    std::vector<std::pair<std::string, bool>> queue; ///< (text, quick)
    engine::Label* label = nullptr;
    /// Every text put on screen so far, in order.
    std::vector<std::string> shown;
    /// The label's standard scale (its height is one tile's).
    float scale = 1.0f;

private:
    void finishMove();

    const BoardView& view_;
    Host& host_;
};
