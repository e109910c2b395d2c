/*
 * Gives row labels a shape mark as a child sprite and maps skin prefixes and number signs to shape
 * names. markRowLabel picks the shape, attaches the mark and starts its updates; from then on the
 * mark reads its parent label's size and repositions itself. rowLabelShape later finds the mark
 * among the label's children and reports the shape stored on it.
 */
#include "tile/ColourCue.h"

#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"

namespace colourcue {
namespace {

constexpr const char* kMarkName = "colourCue";
// The mark's height in the label's own units, as a share of the label's height, and the gap
// between the two.
constexpr float kMarkHeight = 0.8f;
constexpr float kMarkGap = 0.15f;

// A mark that keeps to its side of the label while the label's text changes width.
class RowCueMark : public engine::Sprite {
public:
    int side = 0;
    std::string shape;

    void update(float /*dt*/) override { place(); }

    // Works in the label's own space, from its content size. For a label 100 by 20 and art 40
    // high, the scale is 0.4, half is 8 and the gap 3, so side 1 lands at (111, 10). Half the
    // height is also used sideways, which suits art about as wide as it is tall.
    void place() {
        const engine::Node* label = getParent();
        if (!label) return;
        const engine::Size text = label->getContentSize();
        const float height = getContentSize().height;
        // Art with no height yet would mean dividing by zero, so the scale is left alone.
        if (height > 0.0f) setScale(kMarkHeight * text.height / height);
        const float half = 0.5f * kMarkHeight * text.height;
        const float gap = kMarkGap * text.height;
        switch (side) {
        case 0:
            setPosition(0.5f * text.width, text.height + gap + half);
            break;
        case 1:
            setPosition(text.width + gap + half, 0.5f * text.height);
            break;
        case 2:
            setPosition(0.5f * text.width, -gap - half);
            break;
        // Side 3, and any value outside 0..2, goes to the left.
        default:
            setPosition(-gap - half, 0.5f * text.height);
            break;
        }
    }
};

} // namespace

std::string rowShape(const std::string& skinPrefix) {
    if (skinPrefix == "blue") return "Circle";
    if (skinPrefix == "pink") return "Triangle";
    if (skinPrefix == "orange") return "Square";
    if (skinPrefix == "purple") return "Diamond";
    return {};
}

std::string signShape(int number) {
    if (number > 0) return "Plus";
    if (number < 0) return "Minus";
    return {};
}

engine::Sprite* markRowLabel(engine::Label* label, const std::string& skinPrefix, int side) {
    const std::string shape = rowShape(skinPrefix);
    if (!label || shape.empty()) return nullptr;
    auto mark = engine::Node::create<RowCueMark>();
    if (!mark) return nullptr;
    mark->setSpriteFrame("cue" + shape + ".png");
    mark->setName(kMarkName);
    mark->side = side;
    mark->shape = shape;
    // Ownership moves to the label here, so the pointer kept and returned is non-owning. place()
    // has to come after this, because without a parent it does nothing; calling it now sets the
    // position before the first update.
    RowCueMark* placed = label->addChild(std::move(mark), 1);
    placed->place();
    placed->scheduleUpdate();
    return placed;
}

std::string rowLabelShape(const engine::Label* label) {
    if (!label) return {};
    // The mark is recognised by its type, not its name, and the first one in the child list
    // decides the answer.
    for (const auto& child : label->getChildren())
        if (const auto* mark = dynamic_cast<const RowCueMark*>(child.get())) return mark->shape;
    return {};
}

} // namespace colourcue
