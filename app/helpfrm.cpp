#include "app/helpfrm.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QUrl>

#include "app/dialog_parts.h"
#include "app/ui_common.h"

#ifndef SEALGATE_README_URL
#define SEALGATE_README_URL ""
#endif

namespace {

QLabel* LoweredPanel(const QString& text, QWidget* parent) {
    auto* panel = new QLabel(text, parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    return panel;
}

} // namespace

Thelpform::Thelpform() {
    PrepareDialogWindow(this, QStringLiteral("About Sealgate 1.4"), 520, 336);

    frame = new QGroupBox(QStringLiteral("About..."), this);
    Place(frame, 8, 8, 505, 281);

    picture = new QLabel(frame);
    Place(picture, 8, 16, 97, 97);
    picture->setPixmap(ProgramIcon().pixmap(Px(97), Px(97)));
    picture->setAlignment(Qt::AlignCenter);

    title =
        LoweredPanel(QStringLiteral("SEALGATE 1.4 User Authentication System for Email"), frame);
    QFont bold = font();
    bold.setBold(true);
    title->setFont(bold);
    Place(title, 112, 24, 385, 33);

    lineText = new QLabel(QStringLiteral("Only expected mail gets through."), frame);
    Place(lineText, 192, 64, 197, 17);
    lineText->resize(std::max(lineText->width(), lineText->sizeHint().width()), lineText->height());

    urlCaption = new QLabel(QStringLiteral("URL:"), frame);
    urlCaption->setFont(bold);
    Place(urlCaption, 192, 88, 33, 17);

    const QString address = QStringLiteral(SEALGATE_README_URL);
    url = new QLabel(QStringLiteral("<a href=\"%1\" style=\"color:#0000ff;\">%2</a>")
                         .arg(address.toHtmlEscaped(), QStringLiteral("Read me")),
                     frame);
    url->setObjectName(QStringLiteral("url"));
    url->setTextFormat(Qt::RichText);
    url->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    url->setOpenExternalLinks(false);
    url->setCursor(Qt::PointingHandCursor);
    Place(url, 232, 88, 157, 20);
    connect(url, &QLabel::linkActivated, this,
            [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });

    description = LoweredPanel(
        QStringLiteral("Sealgate looks at your POP3 mailbox at the interval you choose.\n"
                       "A message passes when its subject holds one of your stamps,\n"
                       "when it comes from a trusted sender, or when it was sent to\n"
                       "one of your trusted mailing lists. Normal mode deletes every\n"
                       "other message on the server; Read-only mode only reports.\n"
                       "Put a stamp in your signature so that new correspondents get through."),
        frame);
    Place(description, 8, 120, 489, 153);

    OkButton = new QPushButton(CheckMarkPicture(), QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    Place(OkButton, 208, 296, 105, 33);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
}

void Thelpform::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
