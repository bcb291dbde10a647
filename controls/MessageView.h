#pragma once

// An overlay message box: the editor's message in the middle and "OK" in its bottom-right
// corner, on the same box as WaitView.

#include <string>

#include "platform/vstgui/CView.h"

namespace skinthunder {

class MessageView : public VSTGUI::CView {
public:
    explicit MessageView(const VSTGUI::CRect& size);
    MessageView(const MessageView& other) = default;

    void setMessage(const std::string& message);
    const std::string& getMessage() const { return message_; }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CView* newCopy() const override { return new MessageView(*this); }

protected:
    ~MessageView() override = default;

private:
    std::string message_;
};

}  // namespace skinthunder
