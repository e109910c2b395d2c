#pragma once
// Shelf packing of rectangles into a fixed-width page: tallest first, left to right, a new
// shelf when a row is full. Good enough for a few hundred images of similar heights.

#include <algorithm>
#include <numeric>
#include <vector>

namespace assetgen {

struct PackBox {
    int width = 0, height = 0; // input
    int x = 0, y = 0;          // output: top-left corner in the page
};

/// Places every box with padding pixels around it inside pageWidth x maxHeight. Returns false
/// when they do not fit; usedHeight is the height the boxes reach (padding included).
inline bool shelfPack(std::vector<PackBox>& boxes, int pageWidth, int maxHeight, int padding,
                      int& usedHeight) {
    std::vector<size_t> order(boxes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return boxes[a].height > boxes[b].height; });
    int x = padding, y = padding, shelfHeight = 0;
    usedHeight = 0;
    for (size_t index : order) {
        PackBox& box = boxes[index];
        if (box.width + 2 * padding > pageWidth) return false;
        if (x + box.width + padding > pageWidth) {
            y += shelfHeight + padding;
            x = padding;
            shelfHeight = 0;
        }
        if (y + box.height + padding > maxHeight) return false;
        box.x = x;
        box.y = y;
        x += box.width + padding;
        shelfHeight = std::max(shelfHeight, box.height);
        usedHeight = std::max(usedHeight, y + box.height + padding);
    }
    return true;
}

/// The width the packed boxes reach, padding included: a page cropped to it (and to the used
/// height) keeps every box where it was placed.
inline int usedWidth(const std::vector<PackBox>& boxes, int padding) {
    int width = 1;
    for (const PackBox& box : boxes)
        if (box.width > 0 && box.height > 0) width = std::max(width, box.x + box.width + padding);
    return width;
}

/// The smallest power of two >= value (at least 1).
inline int nextPowerOfTwo(int value) {
    int p = 1;
    while (p < value)
        p *= 2;
    return p;
}

} // namespace assetgen
