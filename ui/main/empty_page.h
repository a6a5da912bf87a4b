#pragma once
// The area a page takes until that page is built.
#include "ui/main/main_page.h"

class CEmptyPage : public QWidget, public MainPage {
    Q_OBJECT
public:
    explicit CEmptyPage(QWidget* parent) : QWidget(parent) {}
    QWidget* pageWidget() override { return this; }
};
