#pragma once

#include "platform/vstgui/CButtonState.h"
#include "platform/vstgui/CPoint.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace VSTGUI {

// What a drop target answers to a drag entering or moving over it.
enum class DragOperation { None = 0, Copy, Move };

// The items of a drag: file paths (absolute, UTF-8, already decoded from any URI form) or UTF-8
// text. A drag may carry several items of either kind, in the order the source gave them.
class DataPackage {
public:
    enum class Type { FilePath, Text };
    struct Item {
        Type type;
        std::string data;
    };

    DataPackage() = default;
    explicit DataPackage(std::vector<Item> items) : items_(std::move(items)) {}

    void addFilePath(std::string path) { items_.push_back({Type::FilePath, std::move(path)}); }
    void addText(std::string text) { items_.push_back({Type::Text, std::move(text)}); }

    uint32_t getCount() const { return static_cast<uint32_t>(items_.size()); }
    bool empty() const { return items_.empty(); }
    // Index past the end: nullptr.
    const Item* getItem(uint32_t index) const { return index < items_.size() ? &items_[index] : nullptr; }
    const std::vector<Item>& items() const { return items_; }

private:
    std::vector<Item> items_;
};

// One drag event as a drop target sees it: the data, the pointer (base coordinates of the frame,
// or of the view for a per-view target) and the buttons and modifiers held.
struct DragEventData {
    const DataPackage* data = nullptr;
    CPoint pos;
    CButtonState modifiers;
};

}  // namespace VSTGUI
