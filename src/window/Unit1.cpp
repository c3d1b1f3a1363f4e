#include "Unit1.h"

#include "application.h"
#include "entryloader.h"
#include "links.h"
#include "readertools.h"

using velmora::Application;

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    // A fixed dialog-like frame: minimize and close, no maximize.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_StyledBackground);

    connect(ListBox1, &velmora::ListBox::click, this,
            [this] { Application::guard([this] { ListBox1Click(ListBox1); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { Application::guard([this] { Button1Click(Button1); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { Application::guard([this] { Button2Click(Button2); }); });
    connect(Label1, &velmora::LinkLabel::click, this,
            [this] { Application::guard([this] { Label1Click(Label1); }); });
    connect(Label3, &velmora::LinkLabel::click, this,
            [this] { Application::guard([this] { Label3Click(Label3); }); });

    // Search, zoom, keys and printing over the fixed layout.
    m_readerTools = new velmora::ReaderTools(this);
}

void TForm1::create()
{
    Application::guard([this] { FormCreate(this); });
}

void TForm1::FormCreate(QObject *)
{
    velmora::ProductTag = QStringLiteral("VelmoraTome");
    Form1->setWindowTitle(QStringLiteral("Velmora") + Edit_SoftVer->text());
}

void TForm1::ListBox1Click(QObject *)
{
    // Read afresh on every selection: a failed read leaves the pane as it was.
    const QString text = velmora::loadEntryText(ListBox1->itemIndex());
    Memo1->setPlainText(text);
}

void TForm1::Button1Click(QObject *)
{
    close();
}

void TForm1::Button2Click(QObject *)
{
    velmora::openPublisherPage(velmora::PublisherPage::Update, Edit_SoftVer->text());
}

void TForm1::Label1Click(QObject *)
{
    velmora::openPublisherPage(velmora::PublisherPage::HealthGoods, Edit_SoftVer->text());
}

void TForm1::Label3Click(QObject *)
{
    velmora::openPublisherPage(velmora::PublisherPage::BeautyGoods, Edit_SoftVer->text());
}
