#pragma once

#include "platform/report/PreparedReport.h"
#include "programme/TTszBlockData.h"
#include "programme/TszSettings.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TdmTszData;
struct TszReportLine;
class TdmTszReports;
namespace qw {
class Database;
class ReportExporter;
class ReportPreview;
class RichEdit;
class RichEditActions;
}

// The programme document: chapters and their paragraphs on the left, the blocks of the
// chosen paragraph beside them, and the chosen block's invariant text, editable variant
// text, report from the curriculum model, preview and recommendations.
class TfrmTszMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmTszMain(QWidget* parent = nullptr);
    ~TfrmTszMain() override;

    // Item data of cbnChapters: the chapter's or paragraph's id, and whether the item is
    // a chapter (a category) rather than a paragraph (a button).
    static constexpr int IdRole = Qt::UserRole;
    static constexpr int CategoryRole = Qt::UserRole + 1;

    QSplitter* Splitter1;
    QTreeWidget* cbnChapters;
    QWidget* btgTszBlocks;
    QButtonGroup* grpTszBlocks;
    QLabel* stPath;
    QTabWidget* PageControl1;
    QWidget* tsInvariant;
    QWidget* tsVariant;
    QWidget* tsReport;
    QWidget* tsPreview;
    qw::RichEdit* reInvar;
    qw::RichEdit* reVar;
    qw::RichEdit* reComments;
    // Another workstation's stored variant, shown read-only beside the one typed here when
    // the user asks to see both before saving.
    QWidget* pnlStored;
    QLabel* lbStored;
    qw::RichEdit* reStored;
    QToolButton* btnHideStored;
    QGroupBox* gbComments;
    QToolBar* tbVariant;
    QToolButton* btnKrv3Report;
    QMenu* dropVarReport;
    QToolBar* tbReport;
    QLabel* lbReportState;
    qw::ReportPreview* frxPreview2;
    qw::ReportPreview* frxPreview1;
    QToolBar* ToolBar1;
    QToolButton* btnPrintAll;
    QMenu* popDropPrint;
    qw::RichEditActions* reActions;

    QAction* actConnect;
    QAction* actSetupConnections;
    QAction* actExit;
    QAction* actSaveVarData;
    QAction* actGetReportData;
    QAction* actPrintAll;
    QAction* acrExportToWord;
    QAction* FontEdit2;

    // The prepared block preview.
    qw::PreparedReport frxReport1;

    std::vector<std::unique_ptr<TTszBlockData>> Blocks;
    TTszBlockData* CurrentBlock() const { return m_currentBlock; }
    bool Modified() const { return m_modified; }

    // Inserting reports from the model into the variant text.
    void ReportMenuItemClick(QAction* Item);
    void InsertVeaTypeReport();
    void InsertSubjectReport();
    // Adds Line as the new last paragraph of reVar, without list numbering.
    void AppendVarLine(const TszReportLine& Line);

    // Where the export goes, asked with DefaultName offered; empty when the user cancels.
    std::function<QString(const QString& DefaultName)> AskExportFileName;
    // Opens the written document; by default with the desktop's handler for its type.
    std::function<bool(const QString& FileName)> OpenExportedFile;

    // The RTF, PDF and HTML exports every preview of the program offers.
    static std::vector<std::shared_ptr<qw::ReportExporter>> PrintExporters();

    void ReadConnectionSettings(int Kind, TConnectionData& Data, QString& ConnStr);
    void ConnectDatabase(int Kind, qw::Database& Database);

    void ClearNavigation();
    void ReloadNavigation();
    void LoadChapters(int ProgramID);
    void LoadParagraphs(QTreeWidgetItem* Category);
    void LoadParagraphBlocks(QTreeWidgetItem* Item);
    void ClearBlockView();
    void ShowBlock(TTszBlockData* Block);
    void PreviewBlock(TTszBlockData* Block);
    // Asks whether to save a changed variant and saves it on Yes. False when the save
    // was wanted and failed: the caller then keeps the block and its edit.
    bool AskSaveVariant();

public slots:
    void actConnectExecute();
    void actSetupConnectionsExecute();
    void actSaveVarDataExecute();
    void actGetReportDataExecute();
    void acrExportToWordExecute();
    void actPrintAllExecute();
    void cbnChaptersButtonClicked(QTreeWidgetItem* Item);
    void btgTszBlocksButtonClicked(int Index);
    void UpdateActions();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private slots:
    void reVarChange();
    void PageControl1Change(int Index);

private:
    void buildForm();
    void ParaButtonClick(QTreeWidgetItem* Item);
    void ClearReportItems();
    void ShowStoredBeside(const QVariant& Stored);
    // Says that the block was deleted elsewhere and reads the paragraph's blocks again.
    void BlockDeletedElsewhere(const TTszBlockData& Block);
    void SetCurrentBlock(TTszBlockData* Block) { m_currentBlock = Block; }
    void SetModified(bool Value);
    void showReportState(const QString& Text);

    TTszBlockData* m_currentBlock = nullptr;
    QTreeWidgetItem* m_paragraph = nullptr; // whose blocks are listed
    bool m_modified = false;
    bool m_splitPlaced = false;
    TdmTszData* m_data = nullptr;
    TdmTszReports* m_reports = nullptr;
};

extern TfrmTszMain* frmTszMain;
