/*
 * Builds the row objects a list page draws. The constructor fills all five cells from one
 * MessageRow: the read or unread image with the check box, the attachment image, the name, the
 * content as a link, and the time. Unread rows get darker name and content text. markRead switches
 * a row back to the read image and normal text. The images are held as pointers to images the page
 * owns, so the page must outlive its rows.
 */
#include "ui/messaging/msg_list_row.h"

#include "core/messaging/message_time.h"

namespace {

LISTCTRL_CELL cell(ListCellKind kind, const QString& text, bool shaded)
{
    LISTCTRL_CELL c;
    c.kind = kind;
    c.text = text;
    // Alternate rows get the shaded background; currentBackground starts equal to it, and every
    // cell shares one clicked colour.
    c.background = shaded ? RGB(242, 250, 250) : RGB(255, 255, 255);
    c.currentBackground = c.background;
    c.clickedBackground = RGB(200, 228, 236);
    c.textColor = RGB(30, 40, 45);
    c.frameColor = RGB(220, 232, 235);
    return c;
}

}  // namespace

MSG_LISTCTRL_DATE::MSG_LISTCTRL_DATE(const messaging::MessageRow& row, messaging::MailBox box, const Images& images,
                                     bool shaded)
    : message(row), images_(images)
{
    cells.resize(kColumnCount);
    cells[CheckColumn] = cell(LIST_CELL_IMAGE, {}, shaded);
    // 0 is unchecked; checked() counts only the value 1 as checked.
    cells[CheckColumn].check = 0;
    cells[CheckColumn].image = row.unread ? images.unread : images.read;
    cells[AttachColumn] = cell(LIST_CELL_IMAGE, {}, shaded);
    // Rows without attachments get a null image here.
    cells[AttachColumn].image = row.hasAttachments() ? images.attach : nullptr;
    cells[NameColumn] = cell(LIST_CELL_TEXT, row.nameColumn(box), shaded);
    // the content opens the message: it behaves like a link
    cells[ContentColumn] = cell(LIST_CELL_LINK, row.text.simplified(), shaded);
    cells[TimeColumn] = cell(LIST_CELL_TEXT, messaging::ListTimeText(row.intime), shaded);
    if (row.unread)
        cells[ContentColumn].textColor = cells[NameColumn].textColor = RGB(0, 70, 110);
}

void MSG_LISTCTRL_DATE::markRead()
{
    message.unread = false;
    // Restores exactly the text colour cell() gives, so a read row looks like one built as read.
    cells[CheckColumn].image = images_.read;
    cells[ContentColumn].textColor = cells[NameColumn].textColor = RGB(30, 40, 45);
}
