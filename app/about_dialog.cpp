#include "app/about_dialog.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QUrl>
#include <QVBoxLayout>

#include "app/ui_common.h"

namespace {

QLabel* LoweredPanel(const QString& text, QWidget* parent) {
    auto* panel = new QLabel(text, parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    return panel;
}

QLabel* BoldCaption(const QString& text, QWidget* parent) {
    auto* caption = new QLabel(text, parent);
    // The box's face: inside a frame the label would start from the application's.
    QFont bold = parent->window()->font();
    bold.setBold(true);
    caption->setFont(bold);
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

AboutDialog::AboutDialog(const AboutFacts& facts, QWidget* parent)
    : FittedDialog(tr("About Sealgate %1").arg(facts.version), 520, 336, parent) {
    frame_ = new QGroupBox(tr("About..."), this);
    SetDrawnMinimum(frame_, 505, 281);

    picture_ = new QLabel(frame_);
    SetDrawnMinimum(picture_, 97, 97);
    picture_->setPixmap(ProgramIcon().pixmap(Px(97), Px(97)));
    picture_->setAlignment(Qt::AlignCenter);

    title_ = LoweredPanel(tr("SEALGATE %1 User Authentication System for Email").arg(facts.version),
                          frame_);
    QFont bold = font();
    bold.setBold(true);
    title_->setFont(bold);
    SetDrawnMinimum(title_, 385, 33);

    auto* lineText = new QLabel(tr("Only expected mail gets through."), frame_);
    lineText->setAlignment(Qt::AlignCenter);

    QLabel* filesCaption = BoldCaption(tr("Files:"), frame_);
    dataDirectory_ = new QLabel(frame_);
    dataDirectory_->setObjectName(QStringLiteral("datadirectory"));
    dataDirectory_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dataDirectory_->setToolTip(facts.dataDirectory);
    dataDirectory_->setAccessibleName(tr("Data directory"));
    // A long path keeps its end, where the folder's own name is; the tooltip holds it all.
    dataDirectory_->setText(
        dataDirectory_->fontMetrics().elidedText(facts.dataDirectory, Qt::ElideMiddle, Px(337)));

    QLabel* linkCaption = BoldCaption(tr("Help:"), frame_);
    link_ = new QLabel(QStringLiteral("<a href=\"%1\" style=\"color:#0000ff;\">%2</a>")
                           .arg(facts.documentUrl.toHtmlEscaped(), tr("User's guide")),
                       frame_);
    link_->setObjectName(QStringLiteral("url"));
    link_->setTextFormat(Qt::RichText);
    link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    link_->setOpenExternalLinks(false);
    link_->setCursor(Qt::PointingHandCursor);
    link_->setToolTip(facts.documentUrl);
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    connect(link_, &QLabel::linkActivated, this,
            [this](const QString& address) { openUrl(QUrl(address)); });
    // No link is better than one to a file this machine does not have.
    linkCaption->setVisible(!facts.documentUrl.isEmpty());
    link_->setVisible(!facts.documentUrl.isEmpty());

    auto* description =
        LoweredPanel(tr("Sealgate looks at your POP3 or IMAP mailbox at the interval you choose.\n"
                        "A message passes when its subject holds one of your stamps,\n"
                        "when it comes from a trusted sender, or when it was sent to\n"
                        "one of your trusted mailing lists. Normal mode deletes every\n"
                        "other message on the server (on IMAP it can move it to the junk\n"
                        "folder instead); Read-only mode only reports.\n"
                        "Put a stamp in your signature so that new correspondents get through."),
                     frame_);
    SetDrawnMinimum(description, 489, 149);

    // The picture on the left; beside it the title, the motto, the files and the help;
    // the description across the whole frame below.
    auto* grid = new QGridLayout(frame_);
    grid->setContentsMargins(Px(8), Px(8), Px(8), Px(8));
    grid->setHorizontalSpacing(Px(7));
    grid->setVerticalSpacing(Px(3));
    grid->addWidget(picture_, 0, 0, 4, 1, Qt::AlignTop);
    grid->addWidget(title_, 0, 1, 1, 2);
    grid->addWidget(lineText, 1, 1, 1, 2);
    grid->addWidget(filesCaption, 2, 1);
    grid->addWidget(dataDirectory_, 2, 2);
    grid->addWidget(linkCaption, 3, 1);
    grid->addWidget(link_, 3, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowMinimumHeight(4, Px(4));
    grid->addWidget(description, 5, 0, 1, 3);
    grid->setRowStretch(5, 1);

    auto* buttons = new QDialogButtonBox(this);
    buttons->setCenterButtons(true);
    okButton_ = new QPushButton(CheckMarkPicture(), tr("OK"), buttons);
    okButton_->setObjectName(QStringLiteral("OkButton"));
    SetDrawnMinimum(okButton_, 105, 33);
    buttons->addButton(okButton_, QDialogButtonBox::AcceptRole);
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);

    auto* rows = new QVBoxLayout(this);
    UseDialogSpacing(rows);
    rows->addWidget(frame_, 1);
    rows->addWidget(buttons);
}

void AboutDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AboutDialog::showEvent(QShowEvent* event) {
    okButton_->setFocus(Qt::OtherFocusReason);
    FittedDialog::showEvent(event);
}
