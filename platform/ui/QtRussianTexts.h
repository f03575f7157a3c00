#pragma once

#include <QTranslator>

namespace qw {

// Qt's own texts (standard buttons, file dialogs, context menus) in Russian whatever the
// system's language, like the rest of the user interface: Qt's Russian catalogue, and the
// few texts it lacks (a folder's type in the file dialogs, among others), which would show
// in English beside Russian ones.
class QtRussianTexts : public QTranslator
{
    Q_OBJECT

public:
    // Installs Qt's catalogue (when the system has it) and this supplement into the
    // running application; both live as long as this object.
    void install();

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }

private:
    QTranslator m_catalogue;
};

} // namespace qw
