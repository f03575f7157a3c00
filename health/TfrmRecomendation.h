#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class QComboBox;
class QPushButton;

namespace qw {
class RichEdit;
}

// One recommendation of the viewer's list: a copy of its RTF and the title it is listed by.
struct TRecomObject {
    QByteArray Stream;
    QString Title;
};

// The recommendations viewer: a list of titles and the rich text of the chosen one.
class TfrmRecomendation : public QDialog {
    Q_OBJECT

public:
    explicit TfrmRecomendation(QWidget* owner = nullptr);
    ~TfrmRecomendation() override;

    QComboBox* cbRecomendation = nullptr;
    qw::RichEdit* reRecommendation = nullptr;
    QPushButton* Button1 = nullptr;

    void AddRecommendation(const QByteArray& source, const QString& title);
    void ClearRecommendations();
    // The object of item i of the list, in list order.
    const TRecomObject* Recommendation(int i) const;

public slots:
    void cbRecomendationChange();

private:
    std::vector<std::unique_ptr<TRecomObject>> m_items;
};

extern TfrmRecomendation* frmRecomendation;
