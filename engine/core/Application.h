#pragma once
// The application life cycle. The game derives its application object from this; backends
// call the three hooks.

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    /// The one running application object, or null.
    static Application* getInstance();

    /// Launch finished: the game sets itself up and runs its first scene. False aborts.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
};

} // namespace engine
