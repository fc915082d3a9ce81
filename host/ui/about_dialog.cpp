/*
 * Builds the whole dialog in its constructor: the icon beside a column of texts, with the button
 * row beneath. The widgets have the dialog as parent and the inner layouts pass to the layouts
 * they are added to, so Qt frees them all and the class keeps no pointers.
 */
#include "host/ui/about_dialog.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "host/ui/commands.h"

about_dialog::about_dialog(const QIcon& icon_image, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(title));
    setModal(true);

    auto* icon = new QLabel(this);
    // With no pointers kept, the object names are how findChild can reach the labels.
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(icon_image.pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* name = new QLabel(QString::fromUtf8(program_title), this);
    name->setObjectName(QStringLiteral("name"));
    // A widget's font cannot be changed in place, so a copy is altered and set back.
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* version = new QLabel(QString::fromUtf8(version_text), this);
    version->setObjectName(QStringLiteral("version"));
    auto* info = new QLabel(QString::fromUtf8("Эмулятор многоканального контроллера технологических процессов:\n"
                                              "экран и клавиатура контроллера, генераторы сигналов\n"
                                              "и модели объектов регулирования."),
                            this);
    info->setObjectName(QStringLiteral("info"));

    auto* texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(version);
    texts->addSpacing(6);
    texts->addWidget(info);
    // Takes up spare height, which keeps the texts at the top beside the icon.
    texts->addStretch(1);

    auto* body = new QHBoxLayout;
    body->addWidget(icon);
    body->addSpacing(8);
    body->addLayout(texts, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // Replaces the caption that the style or a translation would supply.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
    // Holds the dialog at the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
