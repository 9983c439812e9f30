#include "app/about_dialog.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QUrl>

#include "app/dialog_parts.h"
#include "app/fit_to_text.h"
#include "app/ui_common.h"

namespace {

QLabel* LoweredPanel(const QString& text, QWidget* parent) {
    auto* panel = new QLabel(text, parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    return panel;
}

QLabel* BoldCaption(const QString& text, QWidget* parent, int x, int y, int w) {
    auto* caption = new QLabel(text, parent);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    Place(caption, x, y, w, 17);
    return caption;
}

} // namespace

QString UserGuideUrl(const QString& executableDirectory, const QString& sourceDirectory) {
    const QDir prefix(executableDirectory + QStringLiteral("/.."));
    QStringList candidates{prefix.filePath(QStringLiteral("share/doc/sealgate/user-guide.html"))};
    // A program run from its build tree has no share/ beside it; its guide is in the source.
    if (!sourceDirectory.isEmpty())
        candidates << QDir(sourceDirectory).filePath(QStringLiteral("packaging/user-guide.html"));
    for (const QString& candidate : candidates) {
        const QFileInfo file(candidate);
        if (file.isFile())
            return QUrl::fromLocalFile(file.canonicalFilePath()).toString();
    }
    return {};
}

AboutDialog::AboutDialog(const AboutFacts& facts, QWidget* parent) : QDialog(parent) {
    PrepareDialogWindow(this, tr("About Sealgate %1").arg(facts.version), 520, 336);

    frame_ = new QGroupBox(tr("About..."), this);
    Place(frame_, 8, 8, 505, 281);

    picture_ = new QLabel(frame_);
    Place(picture_, 8, 16, 97, 97);
    picture_->setPixmap(ProgramIcon().pixmap(Px(97), Px(97)));
    picture_->setAlignment(Qt::AlignCenter);

    title_ = LoweredPanel(tr("SEALGATE %1 User Authentication System for Email").arg(facts.version),
                          frame_);
    QFont bold = font();
    bold.setBold(true);
    title_->setFont(bold);
    Place(title_, 112, 24, 385, 33);

    auto* lineText = new QLabel(tr("Only expected mail gets through."), frame_);
    Place(lineText, 192, 62, 197, 17);

    BoldCaption(tr("Files:"), frame_, 112, 82, 41);
    dataDirectory_ = new QLabel(frame_);
    dataDirectory_->setObjectName(QStringLiteral("datadirectory"));
    dataDirectory_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dataDirectory_->setToolTip(facts.dataDirectory);
    dataDirectory_->setAccessibleName(tr("Data directory"));
    Place(dataDirectory_, 160, 82, 337, 17);
    // A long path keeps its end, where the folder's own name is.
    dataDirectory_->setText(dataDirectory_->fontMetrics().elidedText(
        facts.dataDirectory, Qt::ElideMiddle, dataDirectory_->width()));

    auto* linkCaption = BoldCaption(tr("Help:"), frame_, 112, 100, 41);
    link_ = new QLabel(QStringLiteral("<a href=\"%1\" style=\"color:#0000ff;\">%2</a>")
                           .arg(facts.documentUrl.toHtmlEscaped(), tr("User's guide")),
                       frame_);
    link_->setObjectName(QStringLiteral("url"));
    link_->setTextFormat(Qt::RichText);
    link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    link_->setOpenExternalLinks(false);
    link_->setCursor(Qt::PointingHandCursor);
    link_->setToolTip(facts.documentUrl);
    Place(link_, 160, 100, 157, 17);
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    connect(link_, &QLabel::linkActivated, this,
            [this](const QString& address) { openUrl(QUrl(address)); });
    // No link is better than one to a file this machine does not have.
    linkCaption->setVisible(!facts.documentUrl.isEmpty());
    link_->setVisible(!facts.documentUrl.isEmpty());

    auto* description =
        LoweredPanel(tr("Sealgate looks at your POP3 mailbox at the interval you choose.\n"
                        "A message passes when its subject holds one of your stamps,\n"
                        "when it comes from a trusted sender, or when it was sent to\n"
                        "one of your trusted mailing lists. Normal mode deletes every\n"
                        "other message on the server; Read-only mode only reports.\n"
                        "Put a stamp in your signature so that new correspondents get through."),
                     frame_);
    Place(description, 8, 124, 489, 149);

    okButton_ = new QPushButton(CheckMarkPicture(), tr("OK"), this);
    okButton_->setObjectName(QStringLiteral("OkButton"));
    okButton_->setDefault(true);
    Place(okButton_, 208, 296, 105, 33);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AboutDialog::showEvent(QShowEvent* event) {
    FitToTexts(this);
    CentreOnScreen(this);
    okButton_->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}
