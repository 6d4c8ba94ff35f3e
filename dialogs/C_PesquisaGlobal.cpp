#include "dialogs/C_PesquisaGlobal.h"

#include "platform/db/Query.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ScopedShortcuts.h"
#include "platform/ui/ToolBar.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

using namespace tavro;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(426, 336);

    Query = new db::Query(QStringLiteral("Data_Base"), this);
    Query->setObjectName(QStringLiteral("Query"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const dialogs::ToolStrip strip = dialogs::buildToolStrip(this, 76, false);
    B_OK = strip.ok;
    B_Cancela = strip.cancela;
    B_Tabela = strip.tabela;
    strip.panel->setFixedHeight(ui::ToolBarPanel::kHeight);
    layout->addWidget(strip.panel);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(62);
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(3, 4, 100, 16);
    RadioButton1 = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(3, 19, 80, 17);
    RadioButton1->setChecked(true);
    RadioButton1->setWhatsThis(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton2 = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(95, 19, 90, 17);
    RadioButton2->setWhatsThis(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton3->setGeometry(197, 19, 100, 17);
    RadioButton3->setWhatsThis(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setGeometry(1, 39, 311, 21);
    B_Pesquisa = new ui::ToolButton(QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextOnly);
    B_Pesquisa->setHintShown(false);
    B_Pesquisa->setGeometry(319, 39, 81, 21);
    layout->addWidget(Panel1);

    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionColors(dialogs::selectedRowText(), dialogs::selectedRowBackground());
    DBGrid1->setQuery(Query);
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = new ui::PopupMenu(QStringLiteral("PopupMenu1"), this);
    Pesquisar1 = PopupMenu1->addItem(QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"), QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparatorItem(QStringLiteral("N1"));
    OK1 = PopupMenu1->addItem(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    Cancela1 = PopupMenu1->addItem(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape));
    PopupMenu1->attachTo(DBGrid1);
    PopupMenu2 = new ui::PopupMenu(QStringLiteral("PopupMenu2"), this);
    Pesquisar2 = PopupMenu2->addItem(QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"), QKeySequence(Qt::Key_Return));
    PopupMenu2->attachTo(Panel1);

    ui::connectGuarded(B_OK, &QAbstractButton::clicked, this, [this] { accept(); });
    ui::connectGuarded(B_Cancela, &QAbstractButton::clicked, this, [this] { reject(); });
    ui::connectGuarded(B_Pesquisa, &QAbstractButton::clicked, this, &TF_PesquisaGlobal::B_PesquisaClick);
    ui::connectGuarded(Pesquisar1, &QAction::triggered, this, [this] { B_Pesquisa->click(); });
    ui::connectGuarded(OK1, &QAction::triggered, this, [this] { B_OK->click(); });
    ui::connectGuarded(Cancela1, &QAction::triggered, this, [this] { B_Cancela->click(); });
    ui::connectGuarded(Pesquisar2, &QAction::triggered, this, [this] {
        B_Pesquisa->click();
        DBGrid1->view()->setFocus();
    });
    ui::connectGuarded(DBGrid1, &ui::DataGrid::titleClicked, this, [this](int, const QString& fieldName) {
        dialogs::OrdenaConsultaPeloTitulo(DBGrid1, fieldName);
    });
    ui::connectGuarded(DBGrid1, &ui::DataGrid::doubleClicked, this, [this] { B_OK->click(); });
}

TF_PesquisaGlobal::~TF_PesquisaGlobal()
{
    DBGrid1->setQuery(nullptr);
}

db::Variant TF_PesquisaGlobal::Open()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    db::Variant result = db::Variant::null();
    if (exec() == QDialog::Accepted && Query->isActive() && !Query->isEmpty()) {
        if (ResultField >= 1 && ResultField <= Query->fieldCount())
            result = Query->field(ResultField - 1).value();
        Results.clear();
        for (int i = 0; i < Query->fieldCount(); ++i)
            Results.append(Query->field(i).value());
    }
    Query->close();
    return result;
}

db::Variant TF_PesquisaGlobal::GetResults(int index) const
{
    return Results.value(index - 1, db::Variant::null());
}

void TF_PesquisaGlobal::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui::runGuarded(this, [this] { FormShow(); });
}

void TF_PesquisaGlobal::keyPressEvent(QKeyEvent* event)
{
    // Escape cancels in the grid only, through its menu.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_PesquisaGlobal::FormShow()
{
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    if (WordSearch) {
        Panel1->setVisible(true);
        Word_Search->setFocus();
        bindWordSearch();
    } else {
        Panel1->setVisible(false);
        DBGrid1->view()->setFocus();
    }
    reopen();
}

void TF_PesquisaGlobal::bindWordSearch()
{
    const QString w = Word_Search->text().toUpper().trimmed();
    QString pattern;
    if (RadioButton1->isChecked())
        pattern = QLatin1Char('%') + w + QLatin1Char('%');
    else if (RadioButton2->isChecked())
        pattern = w + QLatin1Char('%');
    else
        pattern = QLatin1Char('%') + w;
    Query->paramByName(QStringLiteral("WordSearch")).setAsString(pattern);
}

void TF_PesquisaGlobal::reopen()
{
    Query->close();
    Query->open();
    if (DBGrid1->columnCount() != Query->fieldCount())
        dialogs::bindResultColumns(*DBGrid1, *Query);
    else
        for (int i = 0; i < Query->fieldCount(); ++i) {
            if (DBGrid1->column(i).fieldName != Query->field(i).fieldName()) {
                dialogs::bindResultColumns(*DBGrid1, *Query);
                break;
            }
        }
}

void TF_PesquisaGlobal::B_PesquisaClick()
{
    ui::BusyCursor busy;
    bindWordSearch();
    reopen();
}
