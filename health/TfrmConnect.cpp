/*
 * Builds the database connection dialog: a user name field and a masked password field, both with
 * bold labels, and a default connect button that accepts the dialog. The entered text stays in the
 * two fields for the caller to read after exec returns accepted.
 */
#include "health/TfrmConnect.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmConnect* frmConnect = nullptr;

TfrmConnect::TfrmConnect(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmConnect"));
    setWindowTitle(QStringLiteral("Соединение с базой данных"));
    auto* lay = new QFormLayout(this);
    leUserName = new QLineEdit(this);
    leUserName->setObjectName(QStringLiteral("leUserName"));
    lePassword = new QLineEdit(this);
    lePassword->setObjectName(QStringLiteral("lePassword"));
    lePassword->setEchoMode(QLineEdit::Password);
    // Each label gets a bold copy of its own font.
    auto bold = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    lay->addRow(bold(QStringLiteral("Имя пользователя")), leUserName);
    lay->addRow(bold(QStringLiteral("Пароль")), lePassword);
    Button1 = new QPushButton(QStringLiteral("Соединиться"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    lay->addRow(Button1);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}
