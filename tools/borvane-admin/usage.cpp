/*
 * kAdminUsage is the one TUsage that every admin command prints on a wrong call through
 * PrintUsage. It holds the program name, the synopsis, a row per command, a row per option and a
 * closing paragraph, all as text shown to the user.
 */
#include "tools/borvane-admin/usage.h"

// A command or option appears in the usage only through its own row here. The closing paragraph
// tells where the archive is found without FOLDER and what statuses 0, 1 and 2 mean, which the
// commands' return values must agree with.
const TUsage kAdminUsage{
    "borvane-admin",
    "[--server HOST[/PORT]:DATABASE] COMMAND [ARGUMENT ...]",
    {
        {"create [FOLDER]", "make FOLDER/TAMBRA.GDB from the schema"},
        {"backup [FOLDER]", "back FOLDER/TAMBRA.GDB up into FOLDER/TAMBRA.GBK"},
        {"restore [FOLDER]", "rebuild FOLDER/TAMBRA.GDB from FOLDER/TAMBRA.GBK"},
        {"empty [FOLDER]", "delete every cabinet, folder, page and file"},
        {"check [FOLDER]", "the engine's validation of FOLDER/TAMBRA.GDB"},
        {"verify BACKUP [--verbose]", "prove a backup against its manifest by a trial restore"},
        {"--server S create", "make the archive S on a Firebird server"},
        {"--server S backup FILE [--verbose]", "back S up into FILE on the server"},
        {"--server S restore FILE NEWDATABASE [--verbose]", "rebuild FILE into NEWDATABASE on the server"},
        {"--server S empty", "delete everything in the archive S"},
        {"--server S check", "the engine's validation of the archive S"},
        {"add-pages ARCHIVE CABINET FOLDER FILE...", "file the images of FILEs as new pages of FOLDER in CABINET"},
        {"ocr ARCHIVE [--all]", "read the words of every page without text (every page with --all)"},
        {"search ARCHIVE [--exact] QUERY...", "one line per page found: cabinet, folder, page, snippet"},
        {"upgrade ARCHIVE", "add the page text tables to an archive made before them"},
        {"export-pdf FOLDER|--server S CABINET FOLDER OUT.pdf", "a stored folder as one searchable PDF file"},
    },
    {
        {"--server HOST[/PORT]:DATABASE", "work on the archive S on a Firebird server"},
        {"--verbose", "print the service's whole report"},
        {"--all", "ocr: read every page again, also those with text"},
        {"--exact", "search: Thai tone and vowel marks must match too"},
        {"--password PASSWORD", "export-pdf: the password of a folder kept under one"},
        {"--jpeg-quality Q", "export-pdf: JPEG quality 1 to 100 of the colour and grey pages"},
        {"--lossless", "export-pdf: keep every page image without loss"},
    },
    "Without FOLDER the command works on the archive the program opens: the\n"
    "folder named by Folder= in the [Archive] group of ~/.config/Borvane/Borvane.conf,\n"
    "else beside the program when TAMBRA.GDB lies there, else\n"
    "$XDG_DATA_HOME/Borvane (~/.local/share/Borvane). On a server the log-in\n"
    "comes from ISC_USER (SYSDBA when unset) and ISC_PASSWORD. ARCHIVE is the\n"
    "program folder holding TAMBRA.GDB; with --server it is left out.\n"
    "Status: 0 done, 1 failed (the files are then as they were), 2 wrong call.\n",
};
