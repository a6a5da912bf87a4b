#pragma once
// One message of a list page as the message list draws it.
#include "core/messaging/mail_box.h"
#include "core/messaging/message_list.h"
#include "ui/controls/listctrl_date.h"

struct MSG_LISTCTRL_DATE : LISTCTRL_DATE {
    enum Column { CheckColumn = 0, AttachColumn, NameColumn, ContentColumn, TimeColumn, kColumnCount };

    struct Images {
        const QImage* unread = nullptr;
        const QImage* read = nullptr;
        const QImage* attach = nullptr;
    };

    MSG_LISTCTRL_DATE(const messaging::MessageRow& row, messaging::MailBox box, const Images& images, bool shaded);

    bool checked() const { return cells[CheckColumn].check == 1; }
    void setChecked(bool checked) { cells[CheckColumn].check = checked ? 1 : 0; }
    // Switches the row's image to read.
    void markRead();

    messaging::MessageRow message;

private:
    Images images_;
};
