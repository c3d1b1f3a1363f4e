<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_HK" sourcelanguage="zh_CN">
    <context>
        <name>QObject</name>
        <message>
            <source>文件不完整</source>
            <translation>文件不完整</translation>
        </message>
        <message>
            <source>文件不完整，磁盘可能已满</source>
            <translation>文件不完整，磁盤可能已滿</translation>
        </message>
        <message>
            <source>文件 %1 是只读的</source>
            <translation>文件 %1 是隻讀的</translation>
        </message>
        <message>
            <source>无法在文件夹 %1 中写入：%2</source>
            <translation>無法在文件夾 %1 中寫入：%2</translation>
        </message>
        <message>
            <source>无法在文件夹 %1 中写入</source>
            <translation>無法在文件夾 %1 中寫入</translation>
        </message>
        <message>
            <source>无法写入磁盘：%1</source>
            <translation>無法寫入磁盤：%1</translation>
        </message>
        <message>
            <source>无法替换文件：%1</source>
            <translation>無法替換文件：%1</translation>
        </message>
        <message>
            <source>无法再次读取文件：%1</source>
            <translation>無法再次讀取文件：%1</translation>
        </message>
        <message>
            <source>无法开始打印</source>
            <translation>無法開始打印</translation>
        </message>
        <message>
            <source>第 %1 页，共 %2 页</source>
            <translation>第 %1 頁，共 %2 頁</translation>
        </message>
    </context>
    <context>
        <name>TForm1</name>
        <message>
            <source>退出</source>
            <translation>退出</translation>
        </message>
        <message>
            <source>关闭 Velmora</source>
            <translation>關閉 Velmora</translation>
        </message>
        <message>
            <source>版本号</source>
            <translation>版本號</translation>
        </message>
        <message>
            <source>软件更新</source>
            <translation>軟件更新</translation>
        </message>
        <message>
            <source>在默认浏览器中打开发布者网站的首页</source>
            <translation>在預設瀏覽器中打開發布者網站的首頁</translation>
        </message>
        <message>
            <source>页面</source>
            <translation>頁面</translation>
        </message>
        <message>
            <source>目录/内容</source>
            <translation>目錄/內容</translation>
        </message>
        <message>
            <source>目录</source>
            <translation>目錄</translation>
        </message>
        <message>
            <source>选择条目，在右侧阅读其正文</source>
            <translation>選擇條目，在右側閲讀其正文</translation>
        </message>
        <message>
            <source>正文</source>
            <translation>正文</translation>
        </message>
        <message>
            <source>人体排毒时间表</source>
            <translation>人體排毒時間表</translation>
        </message>
        <message>
            <source>人体排毒时间表正文</source>
            <translation>人體排毒時間表正文</translation>
        </message>
        <message>
            <source>关于</source>
            <translation>關於</translation>
        </message>
        <message>
            <source>网站</source>
            <translation>網站</translation>
        </message>
        <message>
            <source>说明</source>
            <translation>説明</translation>
        </message>
        <message>
            <source>百度搜索无耻封杀降权 @VELMORA_PUBLISHER_SITE_HOST@ 请使用其他搜索引擎查询本站更多的实用信息。</source>
            <translation>百度搜索無恥封殺降權 @VELMORA_PUBLISHER_SITE_HOST@ 請使用其他搜尋引擎查詢本站更多的實用資訊。</translation>
        </message>
        <message>
            <source>快捷键</source>
            <translation>快捷鍵</translation>
        </message>
        <message>
            <source>版本和许可</source>
            <translation>版本和許可</translation>
        </message>
        <message>
            <source>版本</source>
            <translation>版本</translation>
        </message>
        <message>
            <source>排毒养生品</source>
            <translation>排毒養生品</translation>
        </message>
        <message>
            <source>在默认浏览器中打开发布者网站的排毒养生品页面</source>
            <translation>在預設瀏覽器中打開發布者網站的排毒養生品頁面</translation>
        </message>
        <message>
            <source>排毒养颜品</source>
            <translation>排毒養顏品</translation>
        </message>
        <message>
            <source>在默认浏览器中打开发布者网站的排毒养颜品页面</source>
            <translation>在預設瀏覽器中打開發布者網站的排毒養顏品頁面</translation>
        </message>
        <message>
            <source>状态栏</source>
            <translation>狀態列</translation>
        </message>
        <message>
            <source>本软件完全免费,所有信息收集互联网版权归原作者所有</source>
            <translation>本軟件完全免費，所有資訊收集自互聯網，版權歸原作者所有</translation>
        </message>
        <message>
            <source>%1缩放 %2%</source>
            <translation>%1縮放 %2%</translation>
        </message>
        <message>
            <source>无法显示繁体（%1），仍显示简体</source>
            <translation>無法顯示繁體（%1），仍顯示簡體</translation>
        </message>
        <message>
            <source>缺少程序的繁体翻译</source>
            <translation>缺少程序的繁體翻譯</translation>
        </message>
        <message>
            <source>：</source>
            <translation>：</translation>
        </message>
        <message>
            <source>朗读语音</source>
            <translation>朗讀語音</translation>
        </message>
        <message>
            <source>正在查找中文语音…</source>
            <translation>正在查找中文語音…</translation>
        </message>
        <message>
            <source>没有中文语音：请安装 speech-dispatcher-espeak-ng</source>
            <translation>沒有中文語音：請安裝 speech-dispatcher-espeak-ng</translation>
        </message>
        <message>
            <source>正文：%1</source>
            <translation>正文：%1</translation>
        </message>
        <message>
            <source>链接：%1，按 Enter 打开</source>
            <translation>鏈接：%1，按 Enter 打開</translation>
        </message>
        <message>
            <source>没有中文语音：请在“设置 → 时间和语言 → 语音”中添加</source>
            <translation>沒有中文語音：請在「設置 → 時間和語言 → 語音」中添加</translation>
        </message>
        <message>
            <source>正文：%1（%2）</source>
            <translation>正文：%1（%2）</translation>
        </message>
        <message>
            <source>Velmora 版本 %1　程序：GPL-3.0-or-later　手册文字：CC BY-SA 4.0</source>
            <translation>Velmora 版本 %1　程序：GPL-3.0-or-later　手冊文字：CC BY-SA 4.0</translation>
        </message>
        <message>
            <source>手册仅供参考，不能代替医生的诊治。</source>
            <translation>手冊僅供參考，不能代替醫生的診治。</translation>
        </message>
        <message>
            <source>许可全文：程序文件夹中的 licenses 文件夹</source>
            <translation>許可全文：程序文件夾中的 licenses 文件夾</translation>
        </message>
        <message>
            <source>许可全文：%1</source>
            <translation>許可全文：%1</translation>
        </message>
    </context>
    <context>
        <name>velmora::CrossReferenceLinks</name>
        <message>
            <source>链接：%1，按 Enter 打开</source>
            <translation>鏈接：%1，按 Enter 打開</translation>
        </message>
        <message>
            <source>链接：%1，按 Enter 打开。%2</source>
            <translation>鏈接：%1，按 Enter 打開。%2</translation>
        </message>
    </context>
    <context>
        <name>velmora::EntryOutline</name>
        <message>
            <source>本条小标题</source>
            <translation>本條小標題</translation>
        </message>
        <message>
            <source>小标题列表</source>
            <translation>小標題列表</translation>
        </message>
        <message>
            <source>本条没有小标题</source>
            <translation>本條沒有小標題</translation>
        </message>
        <message>
            <source>后面没有小标题了</source>
            <translation>後面沒有小標題了</translation>
        </message>
        <message>
            <source>前面没有小标题了</source>
            <translation>前面沒有小標題了</translation>
        </message>
        <message>
            <source>第 %1 个小标题，共 %2 个：%3</source>
            <translation>第 %1 個小標題，共 %2 個：%3</translation>
        </message>
        <message numerus="yes">
            <source>%1：%n 个小标题</source>
            <translation>
                <numerusform>%1：%n 個小標題</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>velmora::FindBar</name>
        <message>
            <source>在本条中查找</source>
            <translation>在本條中查找</translation>
        </message>
        <message>
            <source>查找内容</source>
            <translation>查找內容</translation>
        </message>
        <message>
            <source>上一处（Shift+Enter）</source>
            <translation>上一處（Shift+Enter）</translation>
        </message>
        <message>
            <source>下一处（Enter）</source>
            <translation>下一處（Enter）</translation>
        </message>
        <message>
            <source>关闭（Esc）</source>
            <translation>關閉（Esc）</translation>
        </message>
    </context>
    <context>
        <name>velmora::FindBars</name>
        <message>
            <source>没有找到</source>
            <translation>沒有找到</translation>
        </message>
        <message>
            <source>第 %1 处，共 %2 处</source>
            <translation>第 %1 處，共 %2 處</translation>
        </message>
        <message>
            <source>%1：%2</source>
            <translation>%1：%2</translation>
        </message>
    </context>
    <context>
        <name>velmora::ListBox</name>
        <message>
            <source>第 %1 章</source>
            <translation>第 %1 章</translation>
        </message>
    </context>
    <context>
        <name>velmora::ReadAloud</name>
        <message>
            <source>语速：正常</source>
            <translation>語速：正常</translation>
        </message>
        <message>
            <source>语速：%1%2%</source>
            <translation>語速：%1%2%</translation>
        </message>
        <message>
            <source>朗读出错：语音引擎没有响应</source>
            <translation>朗讀出錯：語音引擎沒有響應</translation>
        </message>
        <message>
            <source>选中的文字里没有可朗读的内容</source>
            <translation>選中的文字裏沒有可朗讀的內容</translation>
        </message>
        <message>
            <source>光标之后没有可朗读的文字</source>
            <translation>光標之後沒有可朗讀的文字</translation>
        </message>
        <message>
            <source>这里没有可朗读的文字</source>
            <translation>這裏沒有可朗讀的文字</translation>
        </message>
        <message>
            <source>正在连接语音引擎…</source>
            <translation>正在連接語音引擎…</translation>
        </message>
        <message>
            <source>无法朗读：此版本不带语音引擎。</source>
            <translation>無法朗讀：此版本不帶語音引擎。</translation>
        </message>
        <message>
            <source>朗读出错：%1</source>
            <translation>朗讀出錯：%1</translation>
        </message>
        <message>
            <source>无法朗读：没有安装中文（普通话）语音。请安装 speech-dispatcher-espeak-ng。</source>
            <translation>無法朗讀：沒有安裝中文（普通話）語音。請安裝 speech-dispatcher-espeak-ng。</translation>
        </message>
        <message>
            <source>正在朗读：第 %1 句，共 %2 句</source>
            <translation>正在朗讀：第 %1 句，共 %2 句</translation>
        </message>
        <message>
            <source>朗读完毕</source>
            <translation>朗讀完畢</translation>
        </message>
        <message>
            <source>已暂停朗读：第 %1 句，共 %2 句</source>
            <translation>已暫停朗讀：第 %1 句，共 %2 句</translation>
        </message>
        <message>
            <source>已是最慢语速</source>
            <translation>已是最慢語速</translation>
        </message>
        <message>
            <source>已是最快语速</source>
            <translation>已是最快語速</translation>
        </message>
        <message>
            <source>语音：%1</source>
            <translation>語音：%1</translation>
        </message>
        <message>
            <source>无法朗读：没有可用的语音引擎。请安装 speech-dispatcher 和 speech-dispatcher-espeak-ng。</source>
            <translation>無法朗讀：沒有可用的語音引擎。請安裝 speech-dispatcher 和 speech-dispatcher-espeak-ng。</translation>
        </message>
        <message>
            <source>无法朗读：Windows 的语音服务（SAPI）不可用。</source>
            <translation>無法朗讀：Windows 的語音服務（SAPI）不可用。</translation>
        </message>
        <message>
            <source>无法朗读：没有安装中文（普通话）语音。请在 Windows 的“设置 → 时间和语言 → 语音”中添加语音“中文（简体，中国）”。</source>
            <translation>無法朗讀：沒有安裝中文（普通話）語音。請在 Windows 的「設置 → 時間和語言 → 語音」中添加語音「中文（簡體，中國）」。</translation>
        </message>
    </context>
    <context>
        <name>velmora::ReaderCommands</name>
        <message>
            <source>查找…</source>
            <translation>查找…</translation>
        </message>
        <message>
            <source>搜索全书…</source>
            <translation>搜索全書…</translation>
        </message>
        <message>
            <source>下一处</source>
            <translation>下一處</translation>
        </message>
        <message>
            <source>上一处</source>
            <translation>上一處</translation>
        </message>
        <message>
            <source>放大</source>
            <translation>放大</translation>
        </message>
        <message>
            <source>缩小</source>
            <translation>縮小</translation>
        </message>
        <message>
            <source>还原大小</source>
            <translation>還原大小</translation>
        </message>
        <message>
            <source>下一条</source>
            <translation>下一條</translation>
        </message>
        <message>
            <source>上一条</source>
            <translation>上一條</translation>
        </message>
        <message>
            <source>第 %1 页</source>
            <translation>第 %1 頁</translation>
        </message>
        <message>
            <source>在目录和正文之间切换</source>
            <translation>在目錄和正文之間切換</translation>
        </message>
        <message>
            <source>打印…</source>
            <translation>打印…</translation>
        </message>
        <message>
            <source>后退</source>
            <translation>後退</translation>
        </message>
        <message>
            <source>前进</source>
            <translation>前進</translation>
        </message>
        <message>
            <source>朗读</source>
            <translation>朗讀</translation>
        </message>
        <message>
            <source>继续朗读</source>
            <translation>繼續朗讀</translation>
        </message>
        <message>
            <source>暂停朗读</source>
            <translation>暫停朗讀</translation>
        </message>
        <message>
            <source>停止朗读</source>
            <translation>停止朗讀</translation>
        </message>
        <message>
            <source>减慢语速</source>
            <translation>減慢語速</translation>
        </message>
        <message>
            <source>加快语速</source>
            <translation>加快語速</translation>
        </message>
        <message>
            <source>切换简体、繁体</source>
            <translation>切換簡體、繁體</translation>
        </message>
        <message>
            <source>在本条中查找；</source>
            <translation>在本條中查找；</translation>
        </message>
        <message>
            <source>搜索全书（Esc 关闭）</source>
            <translation>搜索全書（Esc 關閉）</translation>
        </message>
        <message>
            <source>下一条、上一条</source>
            <translation>下一條、上一條</translation>
        </message>
        <message>
            <source>后退、前进（鼠标侧键同样可用）</source>
            <translation>後退、前進（滑鼠側鍵同樣可用）</translation>
        </message>
        <message>
            <source>切换页面</source>
            <translation>切換頁面</translation>
        </message>
        <message>
            <source>；正文中 Tab 到下一个链接，Enter 打开</source>
            <translation>；正文中 Tab 到下一個鏈接，Enter 打開</translation>
        </message>
        <message>
            <source>Ctrl+滚轮</source>
            <translation>Ctrl+滾輪</translation>
        </message>
        <message>
            <source>缩放正文，%1 还原</source>
            <translation>縮放正文，%1 還原</translation>
        </message>
        <message>
            <source>打印当前条目</source>
            <translation>打印當前條目</translation>
        </message>
        <message>
            <source>朗读（从光标所在句或选中的文字起）、暂停或继续、停止；</source>
            <translation>朗讀（從光標所在句或選中的文字起）、暫停或繼續、停止；</translation>
        </message>
        <message>
            <source>减慢、加快</source>
            <translation>減慢、加快</translation>
        </message>
        <message>
            <source>切换简体、繁体显示</source>
            <translation>切換簡體、繁體顯示</translation>
        </message>
        <message>
            <source>打印预览…</source>
            <translation>打印預覽…</translation>
        </message>
        <message>
            <source>下一个小标题</source>
            <translation>下一個小標題</translation>
        </message>
        <message>
            <source>上一个小标题</source>
            <translation>上一個小標題</translation>
        </message>
        <message>
            <source>本条小标题…</source>
            <translation>本條小標題…</translation>
        </message>
        <message>
            <source>下一处、上一处；</source>
            <translation>下一處、上一處；</translation>
        </message>
        <message>
            <source>下一个、上一个小标题；</source>
            <translation>下一個、上一個小標題；</translation>
        </message>
        <message>
            <source>小标题列表</source>
            <translation>小標題列表</translation>
        </message>
    </context>
    <context>
        <name>velmora::ReadingNavigator</name>
        <message>
            <source>打印失败：%1</source>
            <translation>打印失敗：%1</translation>
        </message>
        <message>
            <source>文件夹 %1 不存在</source>
            <translation>文件夾 %1 不存在</translation>
        </message>
        <message>
            <source>打印机报告错误</source>
            <translation>打印機報告錯誤</translation>
        </message>
        <message>
            <source>打印</source>
            <translation>打印</translation>
        </message>
        <message>
            <source>已保存为 %1</source>
            <translation>已保存為 %1</translation>
        </message>
        <message>
            <source>已送往打印机 %1</source>
            <translation>已送往打印機 %1</translation>
        </message>
        <message>
            <source>另存为 PDF</source>
            <translation>另存為 PDF</translation>
        </message>
        <message>
            <source>PDF 文件 (*.pdf)</source>
            <translation>PDF 文件 (*.pdf)</translation>
        </message>
        <message>
            <source>打印预览</source>
            <translation>打印預覽</translation>
        </message>
    </context>
    <context>
        <name>velmora::ScriptConverter</name>
        <message>
            <source>此版本不含繁体版本（%1）</source>
            <translation>此版本不含繁體版本（%1）</translation>
        </message>
    </context>
    <context>
        <name>velmora::SearchPopup</name>
        <message>
            <source>搜索全书</source>
            <translation>搜索全書</translation>
        </message>
        <message>
            <source>搜索全书（Esc 关闭，可用拼音）</source>
            <translation>搜索全書（Esc 關閉，可用拼音）</translation>
        </message>
        <message>
            <source>搜索内容</source>
            <translation>搜索內容</translation>
        </message>
        <message>
            <source>搜索结果</source>
            <translation>搜索結果</translation>
        </message>
        <message>
            <source>清除搜索内容</source>
            <translation>清除搜索內容</translation>
        </message>
        <message>
            <source>没有找到“%1”</source>
            <translation>沒有找到「%1」</translation>
        </message>
        <message numerus="yes">
            <source>%n 条结果，共 %1 处</source>
            <translation>
                <numerusform>%n 條結果，共 %1 處</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>velmora::SpeechHost</name>
        <message>
            <source>speech-dispatcher cannot be reached</source>
            <translation>speech-dispatcher cannot be reached</translation>
        </message>
        <message>
            <source>speech-dispatcher did not take the text</source>
            <translation>speech-dispatcher did not take the text</translation>
        </message>
    </context>
    <context>
        <name>velmora::SystemSpeechEngine</name>
        <message>
            <source>built without text-to-speech</source>
            <translation>built without text-to-speech</translation>
        </message>
    </context>
</TS>
