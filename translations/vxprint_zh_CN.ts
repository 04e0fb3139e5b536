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
        <source>PDF files (*.pdf)</source>
        <translation>PDF 文件 (*.pdf)</translation>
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
        <source>PNG images (*.png)</source>
        <translation>PNG 图片 (*.png)</translation>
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
