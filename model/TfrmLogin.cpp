/*
 * Builds the database login dialog: an icon, a box showing the server and the database file, a box
 * for the user name and password, and buttons that accept or reject the dialog. The host label and
 * the file field are left empty here for the caller to fill. The caller reads the typed name and
 * password after exec returns.
 */
#include "model/TfrmLogin.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfrmLogin* frmLogin = nullptr;

namespace {

// Creates a bold caption tied to its field as buddy. It has no parent until a layout puts it into
// the group box.
QLabel* boldLabel(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setBuddy(buddy);
    return l;
}

} // namespace

TfrmLogin::TfrmLogin(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Подключение к базе данных"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(48, 48));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* gbDatabase = new QGroupBox(QStringLiteral("База данных"), this);
    lblHost = new QLabel(gbDatabase);
    lblHost->setObjectName(QStringLiteral("lblHost"));
    // Plain text, so a host name is never read as rich-text markup.
    lblHost->setTextFormat(Qt::PlainText);
    edFileName = new QLineEdit(gbDatabase);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    edFileName->setReadOnly(true);
    // Frameless, read-only and out of the focus chain, the file field looks like a label, and Tab
    // never stops on it.
    edFileName->setFrame(false);
    edFileName->setFocusPolicy(Qt::NoFocus);
    auto* dbLayout = new QVBoxLayout(gbDatabase);
    dbLayout->addWidget(lblHost);
    dbLayout->addWidget(edFileName);

    auto* gbUser = new QGroupBox(QStringLiteral("Пользователь"), this);
    leUserName = new QLineEdit(gbUser);
    leUserName->setObjectName(QStringLiteral("leUserName"));
    lePassword = new QLineEdit(gbUser);
    lePassword->setObjectName(QStringLiteral("lePassword"));
    lePassword->setEchoMode(QLineEdit::Password);
    lePassword->setStyleSheet(QStringLiteral("lineedit-password-character: 183"));  // "·"
    auto* userLayout = new QVBoxLayout(gbUser);
    userLayout->addWidget(boldLabel(QStringLiteral("Имя пользователя"), leUserName));
    userLayout->addWidget(leUserName);
    userLayout->addWidget(boldLabel(QStringLiteral("Пароль"), lePassword));
    userLayout->addWidget(lePassword);

    Button1 = new QPushButton(QStringLiteral("Соединиться"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // As the default button, it accepts the dialog when Enter is pressed in either field.
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QVBoxLayout;
    fields->addWidget(gbDatabase);
    fields->addWidget(gbUser);
    auto* top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addLayout(fields, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(buttons);
    setMinimumWidth(420);

    // Tab goes from name to password, then Connect, then Cancel; focus starts on the name.
    setTabOrder(leUserName, lePassword);
    setTabOrder(lePassword, Button1);
    setTabOrder(Button1, Button2);
    leUserName->setFocus();
}

TfrmLogin::~TfrmLogin()
{
    // The global pointer is cleared only when it points to this instance.
    if (frmLogin == this)
        frmLogin = nullptr;
}
