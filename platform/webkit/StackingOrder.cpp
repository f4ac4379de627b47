#include "platform/webkit/detail/StackingOrder.h"

#include <algorithm>
#include <vector>

namespace WebKit::detail {

using CoreGraphics::Rect;

namespace {

// Per layer (numbered in the order met): the layers it holds, its boxes, the floats in its flow
// (each painted whole, after the blocks and before the lines around it), its text and pictures
// (a picture as -1 - its index, a text run as its index).
// A thread keeps its lists from one layout to the next (a page of a few hundred layers would
// otherwise take some thousand small blocks from the heap for every layout), but not those of
// a page of a great many layers.
struct Layers {
    std::vector<int> numberOf; // of each box that roots a layer, else -1
    std::vector<std::vector<int>> children, flowBoxes, floats, contents;
    size_t count = 0; // the layers of this layout: the lists past them are empty, kept for later

    void add(size_t box)
    {
        numberOf[box] = int(count);
        if (count == children.size()) {
            children.emplace_back();
            flowBoxes.emplace_back();
            floats.emplace_back();
            contents.emplace_back();
        }
        ++count;
    }
    size_t of(int layerBox) const { return size_t(numberOf[size_t(layerBox)]); }
    // Empties the lists for a layout of `boxes` boxes.
    void begin(size_t boxes)
    {
        for (size_t i = 0; i < count; ++i) {
            children[i].clear();
            flowBoxes[i].clear();
            floats[i].clear();
            contents[i].clear();
        }
        count = 0;
        numberOf.assign(boxes, -1);
    }
    // Lets go of the lists of a layout of a great many layers or items (a megabyte of them).
    void end()
    {
        constexpr size_t kKeptLayers = 1024, kKeptItems = 1 << 18;
        size_t held = numberOf.capacity();
        for (size_t i = 0; i < children.size() && children.size() <= kKeptLayers; ++i)
            held += children[i].capacity() + flowBoxes[i].capacity() + floats[i].capacity() +
                    contents[i].capacity();
        if (children.size() > kKeptLayers || held > kKeptItems)
            *this = Layers();
    }
};

// Each box's clips, from its containing block's, and the layer it belongs to.
void assignClipsAndLayers(LaidOut& tree, Layers& layers)
{
    auto& boxes = tree.boxes;
    layers.begin(boxes.size());
    if (!boxes.empty())
        layers.add(0);
    for (size_t i = 0; i < boxes.size(); ++i) {
        auto& box = boxes[i];
        if (box.clipParent >= 0)
            box.clip = boxes[size_t(box.clipParent)].contentClip;
        box.contentClip = box.clip;
        if (box.clips && box.rect) {
            // A clip of another space than the box's holds it only as a whole: it clips the
            // transformed box that opens the box's space, and this one is of the space alone.
            Rect own = inset(*box.rect, tree.borderOf(box));
            bool sameSpace = box.clip >= 0 && tree.clipSpaces[size_t(box.clip)] == box.space;
            box.contentClip = int(tree.clips.size());
            tree.clips.push_back(sameSpace ? tree.clips[size_t(box.clip)].intersection(own) : own);
            tree.clipSpaces.push_back(box.space);
        }
        if (i == 0 || box.parent < 0) {
            box.layer = 0;
            continue;
        }
        int enclosing = boxes[size_t(box.parent)].layer;
        if (box.layerRoot) {
            box.layer = int(i);
            layers.children[layers.of(enclosing)].push_back(int(i));
            layers.add(i);
        } else if (box.floating) {
            box.layer = int(i);
            layers.floats[layers.of(enclosing)].push_back(int(i));
            layers.add(i);
        } else {
            box.layer = enclosing;
            layers.flowBoxes[layers.of(enclosing)].push_back(int(i));
        }
    }
    for (size_t i = 0; i < tree.replaced.size(); ++i)
        layers.contents[layers.of(boxes[size_t(tree.replaced[i].owner)].layer)].push_back(-int(i) - 1);
    for (size_t i = 0; i < tree.texts.size(); ++i)
        layers.contents[layers.of(boxes[size_t(tree.texts[i].owner)].layer)].push_back(int(i));
    for (size_t i = 0; i < layers.count; ++i)
        std::stable_sort(layers.children[i].begin(), layers.children[i].end(),
                         [&](int a, int b) { return boxes[size_t(a)].z < boxes[size_t(b)].z; });
}

// Walks the layers with a stack of its own (layers may nest deeply), writing the paint order: a
// group (translucent, transformed) encloses its layer's items and the layers above them.
void writePaintOrder(LaidOut& tree, const Layers& layers)
{
    using Kind = LaidOut::PaintItem::Kind;
    const auto& boxes = tree.boxes;
    auto& order = tree.order;
    struct Step {
        int layer;
        size_t next; // the next child layer to paint
        bool flowDone;
        size_t nextFloat = 0;
        bool contentsDone = false;
    };
    std::vector<Step> walk;
    auto open = [&](int layer) {
        if (tree.isGroup(boxes[size_t(layer)]))
            order.push_back({Kind::BeginGroup, layer});
        order.push_back({Kind::Box, layer});
        walk.push_back({layer, 0, false});
    };
    if (!boxes.empty())
        open(0);
    while (!walk.empty()) {
        Step& step = walk.back();
        const size_t number = layers.of(step.layer);
        const auto& below = layers.children[number];
        if (!step.flowDone && (step.next == below.size() || boxes[size_t(below[step.next])].z >= 0)) {
            step.flowDone = true;
            for (int box : layers.flowBoxes[number])
                order.push_back({Kind::Box, box});
            continue;
        }
        if (step.flowDone && step.nextFloat < layers.floats[number].size()) {
            open(layers.floats[number][step.nextFloat++]);
            continue;
        }
        if (step.flowDone && !step.contentsDone) {
            step.contentsDone = true;
            for (int content : layers.contents[number])
                order.push_back(content < 0 ? LaidOut::PaintItem{Kind::Replaced, -content - 1}
                                            : LaidOut::PaintItem{Kind::Text, content});
            continue;
        }
        if (step.next < below.size()) {
            open(below[step.next++]);
            continue;
        }
        if (tree.isGroup(boxes[size_t(step.layer)]))
            order.push_back({Kind::EndGroup, step.layer});
        walk.pop_back();
    }
}

} // namespace

void stackLayers(LaidOut& tree)
{
    thread_local Layers layers;
    assignClipsAndLayers(tree, layers);
    writePaintOrder(tree, layers);
    layers.end();
}

} // namespace WebKit::detail
