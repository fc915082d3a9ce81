#pragma once
// The about box: the program's icon, name, version and a line on what it is,
// and an OK button that closes it.
#include <QtGui/QIcon>
#include <QtWidgets/QDialog>

class about_dialog : public QDialog {
    Q_OBJECT

public:
    explicit about_dialog(const QIcon& icon, QWidget* parent = nullptr);

    static constexpr const char* title = "О программе";
    static constexpr const char* version_text = "Версия 1.0";
};
