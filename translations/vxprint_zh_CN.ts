<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Doctor</name>
    <message>
        <source>Click Register in the settings panel, or run `vxprint --register`.</source>
        <translation>在设置面板中点击 Register，或运行 `vxprint --register`。</translation>
    </message>
    <message>
        <source>Link handler</source>
        <translation>链接处理程序</translation>
    </message>
    <message>
        <source>xdg-mime is not installed, so browsers cannot hand print links to any program</source>
        <translation>未安装 xdg-mime，浏览器无法把打印链接交给任何程序</translation>
    </message>
    <message>
        <source>Install xdg-utils (sudo apt install xdg-utils).</source>
        <translation>请安装 xdg-utils（sudo apt install xdg-utils）。</translation>
    </message>
    <message>
        <source>no program is registered for %1: links</source>
        <translation>没有为 %1: 链接注册的程序</translation>
    </message>
    <message>
        <source>the registered handler %1 has no desktop entry</source>
        <translation>已注册的处理程序 %1 没有桌面项文件</translation>
    </message>
    <message>
        <source>%1 has an unreadable Exec line: %2</source>
        <translation>%1 的 Exec 行无法读取：%2</translation>
    </message>
    <message>
        <source>%1 runs %2, not this program (%3)</source>
        <translation>%1 运行的是 %2，而不是本程序（%3）</translation>
    </message>
    <message>
        <source>%1 quotes the program path, which xdg-open cannot run outside a desktop</source>
        <translation>%1 给程序路径加了引号，桌面环境之外的 xdg-open 无法运行它</translation>
    </message>
    <message>
        <source>%1 runs this program</source>
        <translation>%1 运行本程序</translation>
    </message>
    <message>
        <source>Print system</source>
        <translation>打印系统</translation>
    </message>
    <message>
        <source>CUPS answers at %1</source>
        <translation>CUPS 在 %1 应答</translation>
    </message>
    <message>
        <source>CUPS cannot be reached at %1</source>
        <translation>无法在 %1 连接 CUPS</translation>
    </message>
    <message>
        <source>Install and start CUPS (sudo apt install cups; sudo systemctl start cups).</source>
        <translation>请安装并启动 CUPS（sudo apt install cups; sudo systemctl start cups）。</translation>
    </message>
    <message>
        <source>Printers</source>
        <translation>打印机</translation>
    </message>
    <message>
        <source>not known while CUPS cannot be reached</source>
        <translation>无法连接 CUPS，因此未知</translation>
    </message>
    <message>
        <source>Start CUPS first (see above).</source>
        <translation>请先启动 CUPS（见上）。</translation>
    </message>
    <message>
        <source>no printer is installed</source>
        <translation>未安装打印机</translation>
    </message>
    <message>
        <source>Add a printer in the system&apos;s printer settings; until then documents can be previewed or saved as PDF only.</source>
        <translation>请在系统的打印机设置中添加打印机；在此之前单据只能预览或保存为 PDF。</translation>
    </message>
    <message>
        <source>1 printer</source>
        <translation>1 台打印机</translation>
    </message>
    <message>
        <source>%1 printers</source>
        <translation>%1 台打印机</translation>
    </message>
    <message>
        <source>%1, none of them the default</source>
        <translation>%1，均不是默认打印机</translation>
    </message>
    <message>
        <source>Choose a default printer in the printer settings (or lpoptions -d NAME).</source>
        <translation>请在打印机设置中选择默认打印机（或运行 lpoptions -d 打印机名）。</translation>
    </message>
    <message>
        <source>%1, default %2</source>
        <translation>%1，默认为 %2</translation>
    </message>
    <message>
        <source>Chinese font</source>
        <translation>中文字体</translation>
    </message>
    <message>
        <source>%1 covers the reports&apos; Chinese text</source>
        <translation>%1 可显示报表中的中文</translation>
    </message>
    <message>
        <source>no font has Chinese characters</source>
        <translation>没有含中文字符的字体</translation>
    </message>
    <message>
        <source>%1 has no Chinese characters</source>
        <translation>%1 不含中文字符</translation>
    </message>
    <message>
        <source>Install a Chinese font (sudo apt install fonts-wqy-microhei).</source>
        <translation>请安装中文字体（sudo apt install fonts-wqy-microhei）。</translation>
    </message>
    <message>
        <source>Data folder</source>
        <translation>数据文件夹</translation>
    </message>
    <message>
        <source>Log folder</source>
        <translation>日志文件夹</translation>
    </message>
    <message>
        <source>Data and log folder</source>
        <translation>数据和日志文件夹</translation>
    </message>
    <message>
        <source>Template folder</source>
        <translation>模板文件夹</translation>
    </message>
    <message>
        <source>%1 is inside the system folder %2</source>
        <translation>%1 位于系统文件夹 %2 中</translation>
    </message>
    <message>
        <source>Start the program with --data-dir=DIR on a folder outside the system&apos;s folders, such as one in this user&apos;s home.</source>
        <translation>请用 --data-dir=DIR 指定系统文件夹以外的文件夹（例如本用户主目录中的文件夹）启动程序。</translation>
    </message>
    <message>
        <source>%1 is writable</source>
        <translation>%1 可写</translation>
    </message>
    <message>
        <source>%1 is not writable</source>
        <translation>%1 不可写</translation>
    </message>
    <message>
        <source>Give this user write access to it, or start the program with --data-dir=DIR.</source>
        <translation>请给本用户写入权限，或用 --data-dir=DIR 启动程序。</translation>
    </message>
    <message>
        <source>Scramble key</source>
        <translation>加密密钥</translation>
    </message>
    <message>
        <source>Set secret_char in section [VXPRINT] of %1 (or VXPRINT_SECRET_CHAR) to the print service&apos;s key.</source>
        <translation>请把 %1 中 [VXPRINT] 节的 secret_char（或 VXPRINT_SECRET_CHAR）设为打印服务的密钥。</translation>
    </message>
    <message>
        <source>not configured; scrambled replies cannot be read</source>
        <translation>未配置；无法读取加密的应答</translation>
    </message>
    <message>
        <source>set in %1, but shorter than two characters</source>
        <translation>已在 %1 中设置，但不足两个字符</translation>
    </message>
    <message>
        <source>set in %1</source>
        <translation>已在 %1 中设置</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>无法读取 %1</translation>
    </message>
    <message>
        <source>Give this user read access to %1.</source>
        <translation>请给本用户 %1 的读取权限。</translation>
    </message>
    <message>
        <source>no %1 yet: the defaults are in use</source>
        <translation>尚无 %1：使用默认值</translation>
    </message>
    <message>
        <source>showprintview=%1 (true or false; anything else counts as false)</source>
        <translation>showprintview=%1（应为 true 或 false；其他值均视为 false）</translation>
    </message>
    <message>
        <source>timeout=%1 (whole seconds above 0; 60 is used instead)</source>
        <translation>timeout=%1（应为大于 0 的整秒数；改用 60）</translation>
    </message>
    <message>
        <source>%1 is valid</source>
        <translation>%1 有效</translation>
    </message>
    <message>
        <source>Correct these values in section [VXPRINT].</source>
        <translation>请更正 [VXPRINT] 节中的这些值。</translation>
    </message>
    <message>
        <source>Trusted hosts</source>
        <translation>受信任的主机</translation>
    </message>
    <message>
        <source>none: the user is asked about every print service, and --batch refuses them</source>
        <translation>无：每个打印服务都要询问用户，--batch 则一律拒绝</translation>
    </message>
    <message>
        <source>Add the print service to trusted_hosts in section [VXPRINT] of /etc/vxprint/system.ini (or set VXPRINT_TRUSTED_HOSTS).</source>
        <translation>请把打印服务加入 /etc/vxprint/system.ini 中 [VXPRINT] 节的 trusted_hosts（或设置 VXPRINT_TRUSTED_HOSTS）。</translation>
    </message>
    <message>
        <source>Print service</source>
        <translation>打印服务</translation>
    </message>
    <message>
        <source>%1 cannot be reached: %2</source>
        <translation>无法连接 %1：%2</translation>
    </message>
    <message>
        <source>Check the address and port, and that the print service is running.</source>
        <translation>请检查地址和端口，并确认打印服务正在运行。</translation>
    </message>
    <message>
        <source>%1 is reachable</source>
        <translation>可以连接 %1</translation>
    </message>
    <message>
        <source>Service replies</source>
        <translation>服务应答</translation>
    </message>
    <message>
        <source>%1 answers with a readable reply (%2)</source>
        <translation>%1 返回了可读的应答（%2）</translation>
    </message>
    <message>
        <source>%1 answers, but the reply cannot be read: %2</source>
        <translation>%1 有应答，但应答无法读取：%2</translation>
    </message>
    <message>
        <source>Check that the scramble key and isencry match the print service&apos;s.</source>
        <translation>请检查加密密钥和 isencry 是否与打印服务的一致。</translation>
    </message>
    <message>
        <source>%1. Fix: %2</source>
        <translation>%1。解决办法：%2</translation>
    </message>
    <message>
        <source>the HTTP client cannot be set up for this address</source>
        <translation>无法为此地址设置 HTTP 客户端</translation>
    </message>
    <message>
        <source>the reply is empty</source>
        <translation>应答为空</translation>
    </message>
</context>
<context>
    <name>UrlProtocol</name>
    <message>
        <source>Failed to register the printing tool: cannot write %1</source>
        <translation>注册打印工具失败：无法写入 %1</translation>
    </message>
</context>
<context>
    <name>WindowTransferWatch</name>
    <message>
        <source>Received %1</source>
        <translation>已接收 %1</translation>
    </message>
    <message>
        <source>Waiting for the print service…</source>
        <translation>正在等待打印服务…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>vx::ReplyError</name>
    <message>
        <source>The reply is not well-formed XML (%1 at offset %2)</source>
        <translation>回复不是格式正确的 XML（%1，位置 %2）</translation>
    </message>
    <message>
        <source>The reply holds no XML element</source>
        <translation>回复中没有 XML 元素</translation>
    </message>
    <message>
        <source>The reply has no errno</source>
        <translation>回复中没有 errno</translation>
    </message>
    <message>
        <source>The reply&apos;s errno at offset %1 is not an integer</source>
        <translation>回复中位置 %1 处的 errno 不是整数</translation>
    </message>
    <message>
        <source>The reply is too large to be read</source>
        <translation>回复太大，无法读取</translation>
    </message>
    <message>
        <source>The reply&apos;s %1 is not escaped text (\u escapes or hexadecimal UTF-8)</source>
        <translation>回复中的 %1 不是转义文本（\u 转义或十六进制 UTF-8）</translation>
    </message>
    <message>
        <source>The reply has no errmsg</source>
        <translation>回复中没有 errmsg</translation>
    </message>
    <message>
        <source>The reply is not well-formed XML (%1)</source>
        <translation>回复不是格式正确的 XML（%1）</translation>
    </message>
    <message>
        <source>The reply has no %1</source>
        <translation>回复中没有 %1</translation>
    </message>
    <message>
        <source>The reply names no usable template file (its name is empty, &quot;.&quot; or &quot;..&quot;)</source>
        <translation>回复中没有可用的模板文件名（文件名为空、“.”或“..”）</translation>
    </message>
</context>
<context>
    <name>vx::ServerAction</name>
    <message>
        <source>The print service sent an empty reply to %1</source>
        <translation>打印服务对 %1 的回复为空</translation>
    </message>
</context>
<context>
    <name>vx::ServiceAddress</name>
    <message>
        <source>The LaunchUrl names no print service (host=). Nothing was sent.</source>
        <translation>LaunchUrl 中没有指定打印服务（host=）。未发送任何内容。</translation>
    </message>
    <message>
        <source>The LaunchUrl&apos;s host %1 is not a print service address: it must be a host name, an IPv4 address or an [IPv6] address with an optional :port. Nothing was sent.</source>
        <translation>LaunchUrl 中的 host %1 不是打印服务地址：它必须是主机名、IPv4 地址或 [IPv6] 地址，可带 :端口。未发送任何内容。</translation>
    </message>
    <message>
        <source>The LaunchUrl&apos;s dataurl %1 is not a path on the print service: it must begin with / and hold no ?, # or blanks. Nothing was sent.</source>
        <translation>LaunchUrl 中的 dataurl %1 不是打印服务上的路径：它必须以 / 开头，且不含 ?、# 或空格。未发送任何内容。</translation>
    </message>
</context>
<context>
    <name>vx::TVXHttp</name>
    <message>
        <source>The HTTP client is not initialised</source>
        <translation>HTTP 客户端未初始化</translation>
    </message>
</context>
<context>
    <name>vx::TrustedHosts</name>
    <message>
        <source>environment variable %1</source>
        <translation>环境变量 %1</translation>
    </message>
    <message>
        <source>The print service %1 is not a trusted print service, so nothing was sent to it. An administrator adds it to %2 in section [VXPRINT] of %3 (or of the user&apos;s system.ini), or to the environment variable %4.</source>
        <translation>打印服务 %1 不是受信任的打印服务，未向其发送任何内容。请管理员将它添加到 %3（或用户的 system.ini）中 [VXPRINT] 节的 %2，或添加到环境变量 %4。</translation>
    </message>
    <message>
        <source>A web page asks this program to send the request %1 to the print service %2. It is not on the list of trusted print services.

A print service decides what your printer prints and receives your account and document details. Allow it only if it is your organisation&apos;s print service.</source>
        <translation>网页要求本程序向打印服务 %2 发送请求 %1。该服务不在受信任的打印服务列表中。

打印服务决定打印机打印的内容，并会收到您的账户和单据信息。仅当它是贵单位的打印服务时才允许。</translation>
    </message>
    <message>
        <source>Allow once</source>
        <translation>允许一次</translation>
    </message>
    <message>
        <source>Always allow</source>
        <translation>始终允许</translation>
    </message>
    <message>
        <source>Refuse</source>
        <translation>拒绝</translation>
    </message>
    <message>
        <source>Trust a print service</source>
        <translation>信任打印服务</translation>
    </message>
</context>
<context>
    <name>vx::app::Calibration</name>
    <message>
        <source>Cannot print the calibration page: %1</source>
        <translation>无法打印校准页：%1</translation>
    </message>
    <message>
        <source>The calibration page went to printer %1.</source>
        <translation>校准页已发送到打印机 %1。</translation>
    </message>
</context>
<context>
    <name>vx::app::DesignWindow</name>
    <message>
        <source>The template was changed. Save it?</source>
        <translation>模板已修改，是否保存？</translation>
    </message>
    <message>
        <source>The template file %1 does not exist. Create a new template?</source>
        <translation>模板文件 %1 不存在。要新建一个模板吗？</translation>
    </message>
</context>
<context>
    <name>vx::app::PrintProgressPanel</name>
    <message>
        <source>%1    bill %2</source>
        <translation>%1    单据 %2</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Cancelling…</source>
        <translation>正在取消…</translation>
    </message>
    <message>
        <source>%1 pages in all</source>
        <translation>共 %1 页</translation>
    </message>
    <message>
        <source>%1 pages laid out</source>
        <translation>已排版 %1 页</translation>
    </message>
    <message>
        <source>Written %1 / %2 pages</source>
        <translation>已写入 %1 / %2 页</translation>
    </message>
    <message>
        <source>Sent %1 / %2 pages</source>
        <translation>已发送 %1 / %2 页</translation>
    </message>
    <message>
        <source>%1/%2 pages (%3%)</source>
        <translation>%1/%2 页 (%3%)</translation>
    </message>
</context>
<context>
    <name>vx::app::SettingsPanel</name>
    <message>
        <source>Checking…</source>
        <translation>正在检查…</translation>
    </message>
    <message>
        <source>Data folder: %1</source>
        <translation>数据文件夹：%1</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>打开文件夹</translation>
    </message>
    <message>
        <source>Trusted print services:</source>
        <translation>受信任的打印服务：</translation>
    </message>
    <message>
        <source>Cannot save the trusted print services in %1.</source>
        <translation>无法把受信任的打印服务保存到 %1。</translation>
    </message>
    <message>
        <source>Fix: %1</source>
        <translation>解决办法：%1</translation>
    </message>
    <message>
        <source>Cannot open the data folder %1: no file manager is set up.</source>
        <translation>无法打开数据文件夹 %1：未设置文件管理器。</translation>
    </message>
    <message>
        <source>Printer offset:</source>
        <translation>打印机偏移：</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>Print calibration page</source>
        <translation>打印校准页</translation>
    </message>
    <message>
        <source>No printer is installed</source>
        <translation>未安装打印机</translation>
    </message>
    <message>
        <source>Cannot print the calibration page: %1</source>
        <translation>无法打印校准页：%1</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>The user guide is not installed (looked for %1).</source>
        <translation>未安装用户指南（查找了 %1）。</translation>
    </message>
    <message>
        <source>Cannot open the user guide %1: no web browser is set up.</source>
        <translation>无法打开用户指南 %1：未设置网页浏览器。</translation>
    </message>
</context>
<context>
    <name>vx::app::TModeDesignForm</name>
    <message>
        <source>In batch mode a document is printed with --output=FILE or --printer=NAME.</source>
        <translation>批处理模式下须用 --output=FILE 或 --printer=NAME 打印单据。</translation>
    </message>
    <message>
        <source>nothing was printed: the print service sent no template</source>
        <translation>未打印任何内容：打印服务没有发送模板</translation>
    </message>
</context>
<context>
    <name>vx::designer::BillPreview</name>
    <message>
        <source>Preview bill:</source>
        <translation>预览单据：</translation>
    </message>
    <message>
        <source>bill id</source>
        <translation>单据号</translation>
    </message>
    <message>
        <source>Lay the preview out with this bill of the print service; empty: made-up rows</source>
        <translation>用打印服务中的这张单据排版预览；留空则用示例行</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
</context>
<context>
    <name>vx::designer::TPrintDesignForm</name>
    <message>
        <source>Cannot read the print template file %1</source>
        <translation>无法读取打印模板文件：%1</translation>
    </message>
    <message>
        <source>The print design was not uploaded to the server; a copy was kept:</source>
        <translation>打印设计没有上传到服务器，已另存一份：</translation>
    </message>
</context>
<context>
    <name>vx::designer::UnsentCopies</name>
    <message>
        <source>Cannot write the print design that was not uploaded: %1</source>
        <translation>无法写入未上传的打印设计：%1</translation>
    </message>
</context>
<context>
    <name>vx::platform::Convert</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>“%1”不是有效的整数值</translation>
    </message>
</context>
<context>
    <name>vx::platform::DataSet</name>
    <message>
        <source>integer</source>
        <translation>整数</translation>
    </message>
    <message>
        <source>floating point</source>
        <translation>浮点数</translation>
    </message>
    <message>
        <source>boolean</source>
        <translation>布尔</translation>
    </message>
    <message>
        <source>date</source>
        <translation>日期</translation>
    </message>
    <message>
        <source>date and time</source>
        <translation>日期时间</translation>
    </message>
    <message>
        <source>text</source>
        <translation>文本</translation>
    </message>
    <message>
        <source>%1 is not a valid %2 value</source>
        <translation>%1 不是有效的%2值</translation>
    </message>
    <message>
        <source>Cannot convert a value of type %1 to %2</source>
        <translation>无法将%1类型的值转换为%2</translation>
    </message>
    <message>
        <source>The data would hold more than %1 values</source>
        <translation>数据将超过 %1 个值</translation>
    </message>
    <message>
        <source>The data would hold more than %1 bytes of text</source>
        <translation>数据将超过 %1 字节的文本</translation>
    </message>
    <message>
        <source>Field name missing</source>
        <translation>缺少字段名</translation>
    </message>
    <message>
        <source>Invalid field size %1 for field %2</source>
        <translation>字段 %2 的大小 %1 无效</translation>
    </message>
    <message>
        <source>Duplicate field name %1</source>
        <translation>字段名 %1 重复</translation>
    </message>
    <message>
        <source>Field %1 not found</source>
        <translation>找不到字段 %1</translation>
    </message>
    <message>
        <source>Fields %1 and %2 differ in type</source>
        <translation>字段 %1 与 %2 的类型不同</translation>
    </message>
    <message>
        <source>%1 is not a valid date and time</source>
        <translation>%1 不是有效的日期时间</translation>
    </message>
</context>
<context>
    <name>vx::preview::TPrintViewForm</name>
    <message>
        <source>Export failed!
%1</source>
        <translation>导出失败！
%1</translation>
    </message>
</context>
<context>
    <name>vx::print::Calibration</name>
    <message>
        <source>Calibration page of printer %1</source>
        <translation>打印机 %1 的校准页</translation>
    </message>
    <message>
        <source>Printed with offset X %1 mm, Y %2 mm, scale %3.</source>
        <translation>打印时的偏移：X %1 毫米，Y %2 毫米，缩放 %3。</translation>
    </message>
    <message>
        <source>Fold the sheet in half across and lengthwise. Where the vertical fold crosses the horizontal ruler, read X; where the horizontal fold crosses the vertical ruler, read Y (down is positive). Add both to the offset in the settings and print this page again: the folds then run through 0. The frame should lie 10 mm inside each edge; if it is larger or smaller, set the scale.</source>
        <translation>将纸张横向、纵向各对折一次。竖向折痕与水平标尺相交处的读数为 X；横向折痕与竖直标尺相交处的读数为 Y（向下为正）。把这两个读数加到设置中的偏移上，再打印本页：折痕应穿过 0。边框应距每条纸边 10 毫米；若偏大或偏小，请调整缩放。</translation>
    </message>
</context>
<context>
    <name>vx::print::PrintData</name>
    <message>
        <source>The print data have no &lt;%1&gt; element</source>
        <translation>打印数据中没有 &lt;%1&gt; 元素</translation>
    </message>
    <message>
        <source>The reply has no &lt;xml_data&gt; element</source>
        <translation>回复中没有 &lt;xml_data&gt; 元素</translation>
    </message>
    <message>
        <source>an error without a message</source>
        <translation>一个没有说明的错误</translation>
    </message>
</context>
<context>
    <name>vx::print::PrintJob</name>
    <message>
        <source>Failed to get the print template!</source>
        <translation>获取打印模板失败！</translation>
    </message>
    <message>
        <source>The output file must end in .pdf or .xlsx: %1</source>
        <translation>输出文件必须以 .pdf 或 .xlsx 结尾：%1</translation>
    </message>
    <message>
        <source>Batch printing needs --output=FILE or --printer=NAME.</source>
        <translation>批量打印需要 --output=文件 或 --printer=打印机名。</translation>
    </message>
</context>
<context>
    <name>vx::print::PrintStep</name>
    <message>
        <source>Sending to the printer</source>
        <translation>发送到打印机</translation>
    </message>
    <message>
        <source>Writing the output file</source>
        <translation>写入输出文件</translation>
    </message>
</context>
<context>
    <name>vx::print::ReportBinding</name>
    <message>
        <source>The print template has no detail grid, so the document&apos;s rows cannot be printed.</source>
        <translation>打印模板没有明细网格，无法打印单据的明细行。</translation>
    </message>
    <message>
        <source>The print template is not one of this program&apos;s templates (it was made with another program, or the file is damaged); make one in design mode with 新增.</source>
        <translation>该打印模板不是本程序的模板（由其他程序制作，或文件已损坏）；请在设计模式中用「新增」制作模板。</translation>
    </message>
</context>
<context>
    <name>vx::report::BandPictures</name>
    <message>
        <source>Sub-report %1</source>
        <translation>子报表 %1</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>Page number</source>
        <translation>页号</translation>
    </message>
    <message>
        <source>Page count</source>
        <translation>页数</translation>
    </message>
    <message>
        <source>Print date</source>
        <translation>打印日期</translation>
    </message>
</context>
<context>
    <name>vx::report::CopiesDialog</name>
    <message>
        <source>Copies</source>
        <translation>联次</translation>
    </message>
    <message>
        <source>The report prints once for each copy, in this order, each with its caption ([#CopyCaption#]). No copies: it prints once.</source>
        <translation>报表按此顺序每联打印一次，每联带其联名（[#CopyCaption#]）。未设联次：只打印一次。</translation>
    </message>
    <message>
        <source>Caption</source>
        <translation>联名</translation>
    </message>
    <message>
        <source>Add copy</source>
        <translation>添加联</translation>
    </message>
    <message>
        <source>Remove copy</source>
        <translation>删除联</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>下移</translation>
    </message>
</context>
<context>
    <name>vx::report::DesignCanvas</name>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>移动</translation>
    </message>
    <message>
        <source>Detail grid</source>
        <translation>明细网格</translation>
    </message>
    <message>
        <source>%1 (none; drop a control here to add it)</source>
        <translation>%1 (无，拖入控件即添加)</translation>
    </message>
    <message>
        <source>%1 (hidden)</source>
        <translation>%1 (隐藏)</translation>
    </message>
    <message>
        <source>Insert %1</source>
        <translation>插入%1</translation>
    </message>
    <message>
        <source>Resize</source>
        <translation>改变大小</translation>
    </message>
    <message>
        <source>Band height</source>
        <translation>区高度</translation>
    </message>
    <message>
        <source>Column width</source>
        <translation>列宽</translation>
    </message>
    <message>
        <source>Move column</source>
        <translation>移动列</translation>
    </message>
    <message>
        <source>Edit text</source>
        <translation>编辑文字</translation>
    </message>
    <message>
        <source>Add column</source>
        <translation>添加列</translation>
    </message>
    <message>
        <source>Add field</source>
        <translation>添加字段</translation>
    </message>
    <message>
        <source>%1: by %2</source>
        <translation>%1：按 %2</translation>
    </message>
    <message>
        <source>%1 %2 × %3 mm, %4 × %5 on a sheet</source>
        <translation>%1 %2 × %3 毫米，每张 %4 × %5 个</translation>
    </message>
</context>
<context>
    <name>vx::report::DesignWorkspace</name>
    <message>
        <source>The detail grid of a sub-report reaches %1 mm past the printable width: it prints cut off.</source>
        <translation>子报表的明细网格超出可打印宽度 %1 mm：打印时会被截断。</translation>
    </message>
    <message>
        <source>The detail grid reaches %1 mm past the printable width: it prints cut off.</source>
        <translation>明细网格超出可打印宽度 %1 mm：打印时会被截断。</translation>
    </message>
    <message>
        <source>%1 in a sub-report lies %2 mm outside the paper: it prints cut off.</source>
        <translation>子报表中的 %1 超出纸张 %2 mm：打印时会被截断。</translation>
    </message>
    <message>
        <source>%1 (%2) lies %3 mm outside the paper: it prints cut off.</source>
        <translation>%1（%2）超出纸张 %3 mm：打印时会被截断。</translation>
    </message>
    <message>
        <source>%1 (%2) prints %3 mm lower than placed, below the controls beside it: a section prints what lies beside a sub-report before it.</source>
        <translation>%1（%2）将比放置位置低 %3 mm 打印，位于其旁边的控件之下：同一区中与子报表并排的内容先于子报表打印。</translation>
    </message>
    <message>
        <source>Toolbox</source>
        <translation>工具箱</translation>
    </message>
    <message>
        <source>Insert %1: then click the band to place it in</source>
        <translation>插入%1：再单击要放置的区</translation>
    </message>
    <message>
        <source>Objects</source>
        <translation>对象</translation>
    </message>
    <message>
        <source>Fields and parameters</source>
        <translation>字段与参数</translation>
    </message>
    <message>
        <source>Design</source>
        <translation>设计</translation>
    </message>
    <message>
        <source> Sample rows </source>
        <translation> 示例行数 </translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Arrange</source>
        <translation>排列</translation>
    </message>
    <message>
        <source>Align left</source>
        <translation>左对齐</translation>
    </message>
    <message>
        <source>Align right</source>
        <translation>右对齐</translation>
    </message>
    <message>
        <source>Align top</source>
        <translation>顶端对齐</translation>
    </message>
    <message>
        <source>Align bottom</source>
        <translation>底端对齐</translation>
    </message>
    <message>
        <source>Center horizontally</source>
        <translation>水平居中对齐</translation>
    </message>
    <message>
        <source>Center vertically</source>
        <translation>垂直居中对齐</translation>
    </message>
    <message>
        <source>Same width</source>
        <translation>等宽</translation>
    </message>
    <message>
        <source>Same height</source>
        <translation>等高</translation>
    </message>
    <message>
        <source>Distribute horizontally</source>
        <translation>水平等距分布</translation>
    </message>
    <message>
        <source>Distribute vertically</source>
        <translation>垂直等距分布</translation>
    </message>
    <message>
        <source>Bring to front</source>
        <translation>置于顶层</translation>
    </message>
    <message>
        <source>Send to back</source>
        <translation>置于底层</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>列</translation>
    </message>
    <message>
        <source>Insert column</source>
        <translation>插入列</translation>
    </message>
    <message>
        <source>Insert column left</source>
        <translation>在左侧插入列</translation>
    </message>
    <message>
        <source>Insert column right</source>
        <translation>在右侧插入列</translation>
    </message>
    <message>
        <source>Delete column</source>
        <translation>删除列</translation>
    </message>
    <message>
        <source>Fit width</source>
        <translation>适合宽度</translation>
    </message>
    <message>
        <source>Fit page</source>
        <translation>适合页面</translation>
    </message>
    <message>
        <source>Snap to grid</source>
        <translation>网格对齐</translation>
    </message>
    <message>
        <source>Groups</source>
        <translation>分组</translation>
    </message>
    <message>
        <source>Group by field:</source>
        <translation>分组字段：</translation>
    </message>
    <message>
        <source>Add group…</source>
        <translation>添加分组…</translation>
    </message>
    <message>
        <source>Add group</source>
        <translation>添加分组</translation>
    </message>
    <message>
        <source>Group key field…</source>
        <translation>分组字段…</translation>
    </message>
    <message>
        <source>Group key field</source>
        <translation>分组字段</translation>
    </message>
    <message>
        <source>Move group</source>
        <translation>移动分组</translation>
    </message>
    <message>
        <source>Move group out</source>
        <translation>分组外移一级</translation>
    </message>
    <message>
        <source>Move group in</source>
        <translation>分组内移一级</translation>
    </message>
    <message>
        <source>Remove group</source>
        <translation>删除分组</translation>
    </message>
    <message>
        <source>Page N of M</source>
        <translation>第N页 共M页</translation>
    </message>
    <message>
        <source>Insert &quot;第1页 共3页&quot;: then click the band to place it in</source>
        <translation>插入“第1页 共3页”：然后单击要放置它的区域</translation>
    </message>
    <message>
        <source>Fields the document type does not have, declared as text: %1. Check the names; they print empty unless the data has them.</source>
        <translation>单据类型中没有这些字段，已按文本声明：%1。请检查字段名；数据中没有它们时打印为空。</translation>
    </message>
    <message>
        <source>%1 (%2) reaches %3 mm past the label&apos;s edge: it prints onto the next label.</source>
        <translation>%1（%2）超出标签边缘 %3 毫米：会印到相邻的标签上。</translation>
    </message>
    <message>
        <source>Label sheet</source>
        <translation>标签纸</translation>
    </message>
    <message>
        <source>Print the template as a sheet of labels: one label per record, or per document</source>
        <translation>按标签纸打印本模板：每条记录一个标签，或每张单据一个标签</translation>
    </message>
    <message>
        <source>Make a label sheet</source>
        <translation>改为标签模板</translation>
    </message>
    <message>
        <source>Remove the label sheet</source>
        <translation>取消标签纸</translation>
    </message>
</context>
<context>
    <name>vx::report::Designer</name>
    <message>
        <source>Report header</source>
        <translation>报表头</translation>
    </message>
    <message>
        <source>Page header</source>
        <translation>页眉</translation>
    </message>
    <message>
        <source>Page footer</source>
        <translation>页脚</translation>
    </message>
    <message>
        <source>Report footer</source>
        <translation>报表尾</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>报表</translation>
    </message>
    <message>
        <source>Report “%1”</source>
        <translation>报表 「%1」</translation>
    </message>
    <message>
        <source>Detail grid</source>
        <translation>明细网格</translation>
    </message>
    <message>
        <source>Column %1 “%2”</source>
        <translation>列 %1 「%2」</translation>
    </message>
    <message>
        <source>%1 “%2”</source>
        <comment>an item, then its text</comment>
        <translation>%1 「%2」</translation>
    </message>
    <message>
        <source>Group footer %1</source>
        <translation>分组尾 %1</translation>
    </message>
    <message>
        <source>Group header %1</source>
        <translation>分组头 %1</translation>
    </message>
    <message>
        <source>Field “%1”</source>
        <translation>字段“%1”</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>标签</translation>
    </message>
</context>
<context>
    <name>vx::report::E2XLSOption</name>
    <message>
        <source>Export to Excel</source>
        <translation>导出 Excel 文件</translation>
    </message>
    <message>
        <source>Excel workbook</source>
        <translation>Excel 工作簿</translation>
    </message>
</context>
<context>
    <name>vx::report::ExpressionDialog</name>
    <message>
        <source>Expression</source>
        <translation>表达式</translation>
    </message>
    <message>
        <source>Expression:</source>
        <translation>表达式：</translation>
    </message>
    <message>
        <source>field</source>
        <translation>字段</translation>
    </message>
    <message>
        <source>parameter</source>
        <translation>参数</translation>
    </message>
    <message>
        <source>page</source>
        <translation>页面</translation>
    </message>
    <message>
        <source>Fields and parameters</source>
        <translation>字段和参数</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>函数</translation>
    </message>
    <message>
        <source>Operators: + - × ÷ %   = &lt;&gt; &lt; &lt;= &gt; &gt;=   and or not   &amp; joins texts</source>
        <translation>运算符：+ - × ÷ %   = &lt;&gt; &lt; &lt;= &gt; &gt;=   and or not   &amp; 连接文字</translation>
    </message>
    <message>
        <source>copy&apos;s caption</source>
        <translation>联名</translation>
    </message>
</context>
<context>
    <name>vx::report::ExpressionEdit</name>
    <message>
        <source>column %1: %2</source>
        <translation>第 %1 列：%2</translation>
    </message>
    <message>
        <source>e.g. quantity * price</source>
        <translation>例如 数量 * 单价</translation>
    </message>
    <message>
        <source>Edit the expression…</source>
        <translation>编辑表达式…</translation>
    </message>
</context>
<context>
    <name>vx::report::ExpressionEditor</name>
    <message>
        <source>then when the condition holds, else otherwise</source>
        <translation>条件成立时取 then，否则取 else</translation>
    </message>
    <message>
        <source>the number rounded half away from zero (digits: 0 if left out)</source>
        <translation>四舍五入（digits 省略时为 0 位小数）</translation>
    </message>
    <message>
        <source>the number without its sign</source>
        <translation>绝对值</translation>
    </message>
    <message>
        <source>the number of characters of the text</source>
        <translation>文字的字符数</translation>
    </message>
    <message>
        <source>the first n characters of the text</source>
        <translation>文字的前 n 个字符</translation>
    </message>
    <message>
        <source>the last n characters of the text</source>
        <translation>文字的后 n 个字符</translation>
    </message>
    <message>
        <source>n characters of the text from character start (from 1)</source>
        <translation>从第 start 个字符起（从 1 数）取 n 个字符</translation>
    </message>
    <message>
        <source>the text without spaces at either end</source>
        <translation>去掉两端空格的文字</translation>
    </message>
    <message>
        <source>the value as text in a display format</source>
        <translation>按显示格式把值变成文字</translation>
    </message>
    <message>
        <source>the amount in Chinese capital figures (大写)</source>
        <translation>金额的中文大写</translation>
    </message>
    <message>
        <source>the year of a date</source>
        <translation>日期的年</translation>
    </message>
    <message>
        <source>the month of a date, 1 to 12</source>
        <translation>日期的月（1 到 12）</translation>
    </message>
    <message>
        <source>the day of the month of a date</source>
        <translation>日期的日</translation>
    </message>
    <message>
        <source>the hour of a time, 0 to 23</source>
        <translation>时间的小时（0 到 23）</translation>
    </message>
    <message>
        <source>the minute of a time</source>
        <translation>时间的分钟</translation>
    </message>
    <message>
        <source>the second of a time</source>
        <translation>时间的秒</translation>
    </message>
    <message>
        <source>the sum of the field over all records</source>
        <translation>该字段在全部记录上的合计</translation>
    </message>
    <message>
        <source>how many records have a value in the field</source>
        <translation>该字段有值的记录数</translation>
    </message>
    <message>
        <source>the average of the field over all records</source>
        <translation>该字段在全部记录上的平均值</translation>
    </message>
    <message>
        <source>the least value of the field</source>
        <translation>该字段的最小值</translation>
    </message>
    <message>
        <source>the greatest value of the field</source>
        <translation>该字段的最大值</translation>
    </message>
</context>
<context>
    <name>vx::report::FieldsPanel</name>
    <message>
        <source>Field</source>
        <translation>字段</translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation>参数</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Database field</source>
        <translation>数据库字段</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>Recordset fields</source>
        <translation>记录集字段</translation>
    </message>
    <message>
        <source>Report parameters</source>
        <translation>报表参数</translation>
    </message>
    <message>
        <source>Add field</source>
        <translation>添加字段</translation>
    </message>
    <message>
        <source>Add parameter</source>
        <translation>添加参数</translation>
    </message>
    <message>
        <source>Change field</source>
        <translation>修改字段</translation>
    </message>
    <message>
        <source>Document fields</source>
        <translation>单据字段</translation>
    </message>
    <message>
        <source>Drag onto the grid for a column, onto a band for a label and its field; double-click to add to the selected band or the grid.</source>
        <translation>拖到明细网格上成为一列，拖到区域上成为标签加字段；双击则加到选中的区域或网格。</translation>
    </message>
    <message>
        <source>Add column</source>
        <translation>添加列</translation>
    </message>
</context>
<context>
    <name>vx::report::NewTemplateDialog</name>
    <message>
        <source>New template</source>
        <translation>新建模板</translation>
    </message>
    <message>
        <source>A4 portrait</source>
        <translation>A4 纵向</translation>
    </message>
    <message>
        <source>A4 landscape</source>
        <translation>A4 横向</translation>
    </message>
    <message>
        <source>A5 landscape</source>
        <translation>A5 横向</translation>
    </message>
    <message>
        <source>A5 portrait</source>
        <translation>A5 纵向</translation>
    </message>
    <message>
        <source>Paper</source>
        <translation>纸张</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>标题</translation>
    </message>
</context>
<context>
    <name>vx::report::PreviewDialog</name>
    <message>
        <source>Print preview</source>
        <translation>打印预览</translation>
    </message>
    <message>
        <source>Print preview - %1</source>
        <translation>打印预览 - %1</translation>
    </message>
</context>
<context>
    <name>vx::report::PrintViewer</name>
    <message>
        <source>Fit width</source>
        <translation>适合宽度</translation>
    </message>
    <message>
        <source>Whole page</source>
        <translation>整页</translation>
    </message>
    <message>
        <source>Page %1</source>
        <translation>第 %1 页</translation>
    </message>
    <message>
        <source>Laying out… %1 pages done</source>
        <translation>正在排版… 已完成 %1 页</translation>
    </message>
    <message>
        <source>%1 pages</source>
        <translation>共 %1 页</translation>
    </message>
    <message>
        <source>1 page</source>
        <translation>共 1 页</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>PDF file…</source>
        <translation>PDF 文件…</translation>
    </message>
    <message>
        <source>PNG images…</source>
        <translation>PNG 图片…</translation>
    </message>
    <message>
        <source>Excel workbook…</source>
        <translation>Excel 工作簿…</translation>
    </message>
    <message>
        <source>Button %1</source>
        <translation>按钮%1</translation>
    </message>
    <message>
        <source>First page</source>
        <translation>首页</translation>
    </message>
    <message>
        <source>Last page</source>
        <translation>末页</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Previous page</source>
        <translation>上页</translation>
    </message>
    <message>
        <source>Next page</source>
        <translation>下页</translation>
    </message>
    <message>
        <source>Page setup</source>
        <translation>页面设置</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Print now</source>
        <translation>直接打印</translation>
    </message>
    <message>
        <source>Page list</source>
        <translation>页列表</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Continuous/single page</source>
        <translation>连续/单页</translation>
    </message>
    <message>
        <source>Export to Excel</source>
        <translation>导出Excel</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Printing…</source>
        <translation>正在打印…</translation>
    </message>
    <message>
        <source>Export PDF file</source>
        <translation>导出 PDF 文件</translation>
    </message>
    <message>
        <source>Exporting…</source>
        <translation>正在导出…</translation>
    </message>
    <message>
        <source>Export PNG images</source>
        <translation>导出 PNG 图片</translation>
    </message>
    <message>
        <source>PDF files</source>
        <translation>PDF 文件</translation>
    </message>
    <message>
        <source>PNG images</source>
        <translation>PNG 图片</translation>
    </message>
</context>
<context>
    <name>vx::report::PropertyEditor</name>
    <message>
        <source>Inherited: a value set here applies to this item only.</source>
        <translation>继承值：在此设置的值只作用于本项。</translation>
    </message>
    <message>
        <source>(inherited)</source>
        <translation>(继承)</translation>
    </message>
    <message>
        <source>default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>Inherit</source>
        <translation>继承</translation>
    </message>
    <message>
        <source>Property</source>
        <translation>属性</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
    <message>
        <source>Example: %1</source>
        <translation>示例：%1</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Choose a color</source>
        <translation>选择颜色</translation>
    </message>
    <message>
        <source>Load image…</source>
        <translation>载入图片…</translation>
    </message>
    <message>
        <source>Replace image…</source>
        <translation>更换图片…</translation>
    </message>
    <message>
        <source>Load image</source>
        <translation>载入图片</translation>
    </message>
    <message>
        <source>Cannot read the image file %1</source>
        <translation>无法读取图片文件 %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>a group&apos;s caption, then its member&apos;s</comment>
        <translation>%1%2</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>纵向</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>横向</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>居中</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>上</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>居中</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>下</translation>
    </message>
    <message>
        <source>Solid</source>
        <translation>实线</translation>
    </message>
    <message>
        <source>Dashed</source>
        <translation>虚线</translation>
    </message>
    <message>
        <source>Dotted</source>
        <translation>点线</translation>
    </message>
    <message>
        <source>Stretch</source>
        <translation>拉伸</translation>
    </message>
    <message>
        <source>Scale proportionally</source>
        <translation>等比缩放</translation>
    </message>
    <message>
        <source>QR code</source>
        <translation>二维码 (QR)</translation>
    </message>
    <message>
        <source>Sum</source>
        <translation>合计</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>计数</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>平均</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文本</translation>
    </message>
    <message>
        <source>Field</source>
        <translation>字段</translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation>参数</translation>
    </message>
    <message>
        <source>Page number</source>
        <translation>页号</translation>
    </message>
    <message>
        <source>Page count</source>
        <translation>页数</translation>
    </message>
    <message>
        <source>Print date</source>
        <translation>打印日期</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>线条</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>矩形</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>Barcode</source>
        <translation>条码</translation>
    </message>
    <message>
        <source>Sub-report</source>
        <translation>子报表</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>字号</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>粗体</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>斜体</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>下划线</translation>
    </message>
    <message>
        <source>Left border</source>
        <translation>左边框</translation>
    </message>
    <message>
        <source>Top border</source>
        <translation>上边框</translation>
    </message>
    <message>
        <source>Right border</source>
        <translation>右边框</translation>
    </message>
    <message>
        <source>Bottom border</source>
        <translation>下边框</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Left (mm)</source>
        <translation>左 (mm)</translation>
    </message>
    <message>
        <source>Top (mm)</source>
        <translation>上 (mm)</translation>
    </message>
    <message>
        <source>Width (mm)</source>
        <translation>宽 (mm)</translation>
    </message>
    <message>
        <source>Height (mm)</source>
        <translation>高 (mm)</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>Aggregate</source>
        <translation>统计</translation>
    </message>
    <message>
        <source>Barcode type</source>
        <translation>条码类型</translation>
    </message>
    <message>
        <source>Show barcode text</source>
        <translation>显示条码文字</translation>
    </message>
    <message>
        <source>Image fit</source>
        <translation>图片适应</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>填充</translation>
    </message>
    <message>
        <source>Horizontal alignment</source>
        <translation>水平对齐</translation>
    </message>
    <message>
        <source>Vertical alignment</source>
        <translation>垂直对齐</translation>
    </message>
    <message>
        <source>Word wrap</source>
        <translation>自动换行</translation>
    </message>
    <message>
        <source>Line width (mm)</source>
        <translation>线宽 (mm)</translation>
    </message>
    <message>
        <source>Line style</source>
        <translation>线型</translation>
    </message>
    <message>
        <source>Visible</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>Show on first page (page header)</source>
        <translation>首页显示 (页眉)</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>标题</translation>
    </message>
    <message>
        <source>Title alignment</source>
        <translation>标题对齐</translation>
    </message>
    <message>
        <source>Content field</source>
        <translation>内容字段</translation>
    </message>
    <message>
        <source>Content alignment</source>
        <translation>内容对齐</translation>
    </message>
    <message>
        <source>Content format</source>
        <translation>内容格式</translation>
    </message>
    <message>
        <source>Row grows to fit</source>
        <translation>行高自动增长</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>合计</translation>
    </message>
    <message>
        <source>Total format</source>
        <translation>合计格式</translation>
    </message>
    <message>
        <source>Title row height (mm)</source>
        <translation>标题行高 (mm)</translation>
    </message>
    <message>
        <source>Row height (mm)</source>
        <translation>内容行高 (mm)</translation>
    </message>
    <message>
        <source>Cell padding (mm)</source>
        <translation>单元格边距 (mm)</translation>
    </message>
    <message>
        <source>Inner line width (mm)</source>
        <translation>内框线宽 (mm)</translation>
    </message>
    <message>
        <source>Outer line width (mm)</source>
        <translation>外框线宽 (mm)</translation>
    </message>
    <message>
        <source>Title fill</source>
        <translation>标题填充</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>内容</translation>
    </message>
    <message>
        <source>Repeat titles on every page</source>
        <translation>每页重复标题</translation>
    </message>
    <message>
        <source>Page totals</source>
        <translation>每页小计</translation>
    </message>
    <message>
        <source>Report totals</source>
        <translation>总计</translation>
    </message>
    <message>
        <source>Carry forward</source>
        <translation>过次页/承前页</translation>
    </message>
    <message>
        <source>Fill the last page with empty rows</source>
        <translation>空行补满末页</translation>
    </message>
    <message>
        <source>Page total text</source>
        <translation>小计文字</translation>
    </message>
    <message>
        <source>Report total text</source>
        <translation>总计文字</translation>
    </message>
    <message>
        <source>Carried forward text</source>
        <translation>过次页文字</translation>
    </message>
    <message>
        <source>Brought forward text</source>
        <translation>承前页文字</translation>
    </message>
    <message>
        <source>Left margin (mm)</source>
        <translation>左边距 (mm)</translation>
    </message>
    <message>
        <source>Top margin (mm)</source>
        <translation>上边距 (mm)</translation>
    </message>
    <message>
        <source>Right margin (mm)</source>
        <translation>右边距 (mm)</translation>
    </message>
    <message>
        <source>Bottom margin (mm)</source>
        <translation>下边距 (mm)</translation>
    </message>
    <message>
        <source>Paper</source>
        <translation>纸张</translation>
    </message>
    <message>
        <source>Paper width (mm)</source>
        <translation>纸宽 (mm)</translation>
    </message>
    <message>
        <source>Paper height (mm)</source>
        <translation>纸高 (mm)</translation>
    </message>
    <message>
        <source>Orientation</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>Continuous paper (roll)</source>
        <translation>连续纸 (卷纸)</translation>
    </message>
    <message>
        <source>Report title</source>
        <translation>报表标题</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>报表</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>Group by field</source>
        <translation>分组字段</translation>
    </message>
    <message>
        <source>Group totals</source>
        <translation>分组合计</translation>
    </message>
    <message>
        <source>Group total text</source>
        <translation>分组合计文字</translation>
    </message>
    <message>
        <source>New page per group</source>
        <translation>每组另起一页</translation>
    </message>
    <message>
        <source>Page numbers restart per group</source>
        <translation>每组重新编页码</translation>
    </message>
    <message>
        <source>Column titles after the group header</source>
        <translation>分组头后重复列标题</translation>
    </message>
    <message>
        <source>Conditional formats</source>
        <translation>条件格式</translation>
    </message>
    <message>
        <source>None — add…</source>
        <translation>无 — 添加…</translation>
    </message>
    <message>
        <source>Rules: %1…</source>
        <translation>规则：%1 条…</translation>
    </message>
    <message>
        <source>Expression</source>
        <translation>表达式</translation>
    </message>
    <message>
        <source>Shrink hidden lines</source>
        <translation>收缩隐藏的行</translation>
    </message>
    <message>
        <source>Content expression</source>
        <translation>内容表达式</translation>
    </message>
    <message>
        <source>Condition</source>
        <translation>条件</translation>
    </message>
    <message>
        <source>Watermark</source>
        <translation>水印</translation>
    </message>
    <message>
        <source>Watermark angle</source>
        <translation>水印角度</translation>
    </message>
    <message>
        <source>Watermark size</source>
        <translation>水印字号</translation>
    </message>
    <message>
        <source>Watermark color</source>
        <translation>水印颜色</translation>
    </message>
    <message>
        <source>Watermark opacity</source>
        <translation>水印不透明度</translation>
    </message>
    <message numerus="yes">
        <source>%n objects</source>
        <translation>
            <numerusform>%n 个对象</numerusform>
        </translation>
    </message>
    <message>
        <source>Database field</source>
        <translation>数据库字段</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Copies</source>
        <translation>联次</translation>
    </message>
    <message>
        <source>One — add…</source>
        <translation>一联 — 添加…</translation>
    </message>
    <message>
        <source>Copies: %1…</source>
        <translation>联次：%1…</translation>
    </message>
    <message>
        <source>Copy caption</source>
        <translation>联名</translation>
    </message>
    <message>
        <source>Label sheet</source>
        <translation>标签纸</translation>
    </message>
    <message>
        <source>One label per record</source>
        <translation>每条记录一个标签</translation>
    </message>
    <message>
        <source>One label per document</source>
        <translation>每张单据一个标签</translation>
    </message>
    <message>
        <source>Label columns</source>
        <translation>标签列数</translation>
    </message>
    <message>
        <source>Label rows</source>
        <translation>标签行数</translation>
    </message>
    <message>
        <source>Label width (mm)</source>
        <translation>标签宽度(毫米)</translation>
    </message>
    <message>
        <source>Label height (mm)</source>
        <translation>标签高度(毫米)</translation>
    </message>
    <message>
        <source>Gap between columns (mm)</source>
        <translation>列间距(毫米)</translation>
    </message>
    <message>
        <source>Gap between rows (mm)</source>
        <translation>行间距(毫米)</translation>
    </message>
    <message>
        <source>Labels to skip on the first sheet</source>
        <translation>首张跳过的标签数</translation>
    </message>
    <message>
        <source>Labels</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Number of labels from field</source>
        <translation>标签数量字段</translation>
    </message>
    <message>
        <source>Fixed rows per page (0: off)</source>
        <translation>每页固定行数（0：不固定）</translation>
    </message>
    <message>
        <source>Page background (form scan)</source>
        <translation>页面底图（套打表单扫描件）</translation>
    </message>
    <message>
        <source>Print the background</source>
        <translation>打印底图</translation>
    </message>
    <message>
        <source>Background opacity on screen</source>
        <translation>底图屏幕显示浓度</translation>
    </message>
</context>
<context>
    <name>vx::report::ReportDesigner</name>
    <message>
        <source>All files</source>
        <translation>所有文件</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Discard the unsaved changes and open another template?</source>
        <translation>放弃当前未保存的修改并打开其它模板吗？</translation>
    </message>
    <message>
        <source>Open print template</source>
        <translation>打开打印模板</translation>
    </message>
    <message>
        <source>Save print template</source>
        <translation>保存打印模板</translation>
    </message>
    <message>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>New template</source>
        <translation>新建模板</translation>
    </message>
</context>
<context>
    <name>vx::report::RulesDialog</name>
    <message>
        <source>Conditional formats</source>
        <translation>条件格式</translation>
    </message>
    <message>
        <source>For each record, the first rule that holds sets what it names.</source>
        <translation>对每条记录，成立的第一条规则决定它所设定的格式。</translation>
    </message>
    <message>
        <source>Condition</source>
        <translation>条件</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>填充</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>粗体</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>隐藏</translation>
    </message>
    <message>
        <source>Add rule</source>
        <translation>添加规则</translation>
    </message>
    <message>
        <source>Remove rule</source>
        <translation>删除规则</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>不变</translation>
    </message>
</context>
<context>
    <name>vx::report::XlsxExport</name>
    <message>
        <source>no file name for the Excel export</source>
        <translation>导出 Excel 时未指定文件名</translation>
    </message>
    <message>
        <source>cannot create the Excel file %1</source>
        <translation>无法创建 Excel 文件 %1</translation>
    </message>
    <message>
        <source>cannot write the Excel file %1: %2</source>
        <translation>无法写入 Excel 文件 %1：%2</translation>
    </message>
</context>
<context>
    <name>vx::templates::TSelectPrintModeForm</name>
    <message>
        <source>Click to choose a .grf file</source>
        <translation>单击选择 .grf 文件</translation>
    </message>
</context>
<context>
    <name>vx::templates::TemplateListPanel</name>
    <message>
        <source>New</source>
        <translation>新增</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>恢复</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>New (Insert)</source>
        <translation>新增 (Insert)</translation>
    </message>
    <message>
        <source>Close (Esc)</source>
        <translation>关闭 (Esc)</translation>
    </message>
</context>
<context>
    <name>vx::templates::TemplateManager</name>
    <message>
        <source>The file %1 is not a print template of this program (%2). Nothing was sent.</source>
        <translation>文件 %1 不是本程序的打印模板（%2），未上传任何内容。</translation>
    </message>
    <message>
        <source>Replace the template “%1” with %2?</source>
        <translation>用 %2 替换模板「%1」？</translation>
    </message>
    <message>
        <source>The print service&apos;s reply to %1 cannot be read!</source>
        <translation>无法读取打印服务对 %1 的回复！</translation>
    </message>
    <message>
        <source>Cannot read the template file %1: %2. Nothing was sent.</source>
        <translation>无法读取模板文件 %1：%2。未发送任何内容。</translation>
    </message>
    <message>
        <source>The file %1 is larger than %2 MiB, which no print template reaches. Nothing was sent.</source>
        <translation>文件 %1 大于 %2 MiB，打印模板不会这么大。未发送任何内容。</translation>
    </message>
    <message>
        <source>Cannot read the downloaded template file %1</source>
        <translation>无法读取下载的模板文件 %1</translation>
    </message>
    <message>
        <source>%1 already exists. Replace it?</source>
        <translation>%1 已存在。要替换它吗？</translation>
    </message>
    <message>
        <source>The print style was not exported: %1</source>
        <translation>打印样式未导出：%1</translation>
    </message>
</context>
<context>
    <name>vx::templates::TitlePanel</name>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
</TS>
