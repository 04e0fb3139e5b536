#pragma once
// The print-service protocol, as the print job, the template commands and the designer use it.
//
//   pugi::xml_document reply;                       // the window's reply document
//   ActionResult r = RunServerAction(session, GetTplListRequest(session), reply);
//   if (r.reported()) return;                        // init, connection or errno -1: user told
//   if (!r.ok()) { MsgError(heading + r.failure, "错误"); return; }   // empty or unreadable reply
//   for (pugi::xml_node row : r.data.child("list").children())
//       ReplyText(row, "printname");                 // every payload text is escaped: decode it
//
// Template download after ExportTplFile / ModifTplFile / AppendTpl, on the same client:
//   TemplateLocation where = ReadTemplateLocation(r.data);          // throws ReplyError
//   if (!HttpMessage(FetchTemplateFile(session, *r.http, where.fileName, where.path, printId, menukind)))
//       return;
//   ... session.TemplateFile(where.fileName) ...
//
// Pieces: form_text.h (request text), server_actions.h (the catalogue), http_client.h (TVXHttp),
// reply.h (HttpMessage, DecodeResponse, envelope, ReplyText), request_cycle.h (RunServerAction),
// template_files.h (FetchTemplateFile, ClearCachedTemplates).
#include "net/form_text.h"
#include "net/http_client.h"
#include "net/reply.h"
#include "net/request_cycle.h"
#include "net/server_actions.h"
#include "net/template_files.h"
