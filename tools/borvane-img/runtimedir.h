#pragma once
// Qt warns on every start when the session has no XDG_RUNTIME_DIR (cron jobs,
// ssh, scripts that file in bulk). Before the application object exists, this
// points it at a private folder of the user's own, made as Qt would make it,
// so the tool's output holds nothing but real errors. A session that has one
// is left alone.
void UsePrivateRuntimeDir();
