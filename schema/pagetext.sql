/* The words read on the page images and the search index over them.
   Added beside the four tables of the store, which keep their columns: a new
   store gets these after tambra.sql, an existing one when it is upgraded
   (every statement may run again: tables, generators and indexes that exist
   are left as they are, procedures and triggers are replaced). A program that
   does not know them opens the store as before; deleting a page or a folder
   deletes its text and index rows with it.

   PAGETEXT holds one row per page image that has been read:
     STALE     0 current; 1 the image was written since (the reader checks
               whether its pixels changed); 2 read again whatever the image
     IMAGESUM  SHA-1 of the image bytes that were read
     CONTENT   the text as read (UTF-8)
     WORDS     one line per word: left, top, width, height, confidence, text
               separated by tabs, boxes in image pixels from the top left
   PAGETERM lists every page under the keys its text holds (the first six
   characters, loose form, after every place a word may start), so a query
   looks up its words' first characters with STARTING WITH on one index.
   PAGETERMNEW holds the keys of the pages stored since they were last moved
   into PAGETERM, one row a page, in the records PAGETEXT_STORE takes. A
   page's keys land in as many leaves of the key index as it has keys, each
   one a page write of its own; a few hundred pages moved together share
   those leaves (PAGETERM_MERGE). The search looks a query's keys up in both.
   A page with more keys than a row holds goes straight into PAGETERM.
   PAGETERMMOVE holds the keys being moved, for the transaction moving them.
   PAGELOOSE holds the text in the loose form the search compares, one byte
   a character (store/loosetext.h), so that a query checks its candidates
   without normalising their text again; READAT says which reading of the
   page it was made from, and a row whose READAT is not the page's (the text
   was stored again by a program that does not write this table) is not used.
   A page without a current row is checked by its text.
   GEN_PAGETERM_RULES says which rules made the keys: 0 sara i, ii, ue and uee
   kept apart (the first archives), 1 all four folded into sara ii as the
   loose form does. The upgrade gives pages keys of the current rules from
   their stored text, once, and then raises it.
   PAGECLAIM says which desk is reading which page, so that two desks never
   read the same page; a claim older than its lease may be taken over. */

CREATE GENERATOR GEN_PAGETEXT;

CREATE GENERATOR GEN_PAGETERM_RULES;

CREATE TABLE PAGETEXT (
  PAGEID   INTEGER NOT NULL,
  DOCNO    INTEGER NOT NULL,
  PAGENO   INTEGER NOT NULL,
  STALE    SMALLINT DEFAULT 0 NOT NULL,
  IMAGESUM VARCHAR(40) CHARACTER SET ASCII,
  ENGINE   VARCHAR(40) CHARACTER SET UTF8,
  LANGS    VARCHAR(40) CHARACTER SET UTF8,
  READAT   TIMESTAMP,
  CONTENT  BLOB SUB_TYPE TEXT CHARACTER SET UTF8,
  WORDS    BLOB SUB_TYPE TEXT CHARACTER SET UTF8,
  CONSTRAINT PK_PAGETEXT PRIMARY KEY (PAGEID),
  CONSTRAINT UQ_PAGETEXT_PAGE UNIQUE (DOCNO, PAGENO),
  CONSTRAINT FK_PAGETEXT_IMAGEFILE FOREIGN KEY (DOCNO, PAGENO)
    REFERENCES IMAGEFILE (DOCNO, PAGENO) ON DELETE CASCADE ON UPDATE CASCADE
);

CREATE TABLE PAGETERM (
  TERM   VARCHAR(24) CHARACTER SET OCTETS NOT NULL,
  PAGEID INTEGER NOT NULL,
  CONSTRAINT FK_PAGETERM_PAGETEXT FOREIGN KEY (PAGEID)
    REFERENCES PAGETEXT (PAGEID) ON DELETE CASCADE
);

CREATE INDEX IX_PAGETERM_TERM ON PAGETERM (TERM);

CREATE TABLE PAGETERMNEW (
  PAGEID INTEGER NOT NULL,
  TERMS  VARCHAR(32000) CHARACTER SET OCTETS NOT NULL,
  CONSTRAINT PK_PAGETERMNEW PRIMARY KEY (PAGEID),
  CONSTRAINT FK_PAGETERMNEW_PAGETEXT FOREIGN KEY (PAGEID)
    REFERENCES PAGETEXT (PAGEID) ON DELETE CASCADE
);

CREATE GLOBAL TEMPORARY TABLE PAGETERMMOVE (
  TERM   VARCHAR(24) CHARACTER SET OCTETS NOT NULL,
  PAGEID INTEGER NOT NULL
) ON COMMIT DELETE ROWS;

CREATE TABLE PAGELOOSE (
  PAGEID INTEGER NOT NULL,
  READAT TIMESTAMP,
  LOOSE  VARCHAR(16000) CHARACTER SET OCTETS,
  CONSTRAINT PK_PAGELOOSE PRIMARY KEY (PAGEID),
  CONSTRAINT FK_PAGELOOSE_PAGETEXT FOREIGN KEY (PAGEID)
    REFERENCES PAGETEXT (PAGEID) ON DELETE CASCADE
);

CREATE TABLE PAGECLAIM (
  DOCNO     INTEGER NOT NULL,
  PAGENO    INTEGER NOT NULL,
  DESK      VARCHAR(60) CHARACTER SET UTF8 NOT NULL,
  CLAIMEDAT TIMESTAMP NOT NULL,
  CHANGED   SMALLINT DEFAULT 0 NOT NULL,
  CONSTRAINT PK_PAGECLAIM PRIMARY KEY (DOCNO, PAGENO),
  CONSTRAINT FK_PAGECLAIM_IMAGEFILE FOREIGN KEY (DOCNO, PAGENO)
    REFERENCES IMAGEFILE (DOCNO, PAGENO) ON DELETE CASCADE ON UPDATE CASCADE
);

SET TERM ^ ;

/* Writing a page image makes its text stale; a desk reading it meanwhile
   stores what it read as stale, so the page is read again. */
CREATE OR ALTER TRIGGER IMAGEFILE_TEXT_STALE FOR IMAGEFILE
ACTIVE AFTER UPDATE POSITION 10
AS
BEGIN
  UPDATE PAGETEXT SET STALE = 1
    WHERE DOCNO = NEW.DOCNO AND PAGENO = NEW.PAGENO AND STALE = 0;
  UPDATE PAGECLAIM SET CHANGED = 1
    WHERE DOCNO = NEW.DOCNO AND PAGENO = NEW.PAGENO;
END^

/* The next page that needs reading (no text, or stale), claimed for DESK;
   nothing when every page is read or claimed by a desk within its lease. Two
   desks asking at once get different pages: the second one's claim of the
   same page fails on the key or on the update and it takes the next. */
CREATE OR ALTER PROCEDURE PAGETEXT_CLAIM (
  DESK VARCHAR(60) CHARACTER SET UTF8,
  LEASE INTEGER)
RETURNS (CLAIMED_DOCNO INTEGER, CLAIMED_PAGENO INTEGER)
AS
DECLARE VARIABLE D INTEGER;
DECLARE VARIABLE P INTEGER;
DECLARE VARIABLE EXPIRY TIMESTAMP;
BEGIN
  EXPIRY = DATEADD(-:LEASE SECOND TO CURRENT_TIMESTAMP);
  FOR SELECT I.DOCNO, I.PAGENO FROM IMAGEFILE I
      LEFT JOIN PAGETEXT T ON T.DOCNO = I.DOCNO AND T.PAGENO = I.PAGENO
      WHERE (T.PAGEID IS NULL OR T.STALE > 0)
        AND NOT EXISTS (SELECT 1 FROM PAGECLAIM C
                        WHERE C.DOCNO = I.DOCNO AND C.PAGENO = I.PAGENO AND C.CLAIMEDAT > :EXPIRY)
      ORDER BY I.DOCNO, I.PAGENO
      INTO :D, :P
  DO
  BEGIN
    BEGIN
      UPDATE PAGECLAIM SET DESK = :DESK, CLAIMEDAT = CURRENT_TIMESTAMP, CHANGED = 0
        WHERE DOCNO = :D AND PAGENO = :P AND CLAIMEDAT <= :EXPIRY;
      IF (ROW_COUNT = 0) THEN
        INSERT INTO PAGECLAIM (DOCNO, PAGENO, DESK, CLAIMEDAT, CHANGED)
          VALUES (:D, :P, :DESK, CURRENT_TIMESTAMP, 0);
      IF (EXISTS (SELECT 1 FROM PAGETEXT T
                  WHERE T.DOCNO = :D AND T.PAGENO = :P AND T.STALE = 0)) THEN
        DELETE FROM PAGECLAIM WHERE DOCNO = :D AND PAGENO = :P;
      ELSE
      BEGIN
        CLAIMED_DOCNO = D;
        CLAIMED_PAGENO = P;
        EXIT;
      END
      WHEN ANY DO
      BEGIN
        /* another desk claimed it first */
      END
    END
  END
END^

/* The keys of TERMS, one a row: records of one length byte and 24 bytes of
   UTF-8, the length's bytes used. */
CREATE OR ALTER PROCEDURE PAGETERM_KEYS (TERMS BLOB SUB_TYPE 0)
RETURNS (TERM VARCHAR(24) CHARACTER SET OCTETS)
AS
DECLARE VARIABLE N INTEGER;
DECLARE VARIABLE I INTEGER;
DECLARE VARIABLE K INTEGER;
DECLARE VARIABLE BUF VARCHAR(32750) CHARACTER SET OCTETS;
BEGIN
  N = COALESCE(OCTET_LENGTH(:TERMS), 0) / 25;
  I = 0;
  WHILE (I < N) DO
  BEGIN
    K = MOD(I, 1310);
    IF (K = 0) THEN
      BUF = SUBSTRING(:TERMS FROM :I * 25 + 1 FOR 32750);
    TERM = SUBSTRING(:BUF FROM :K * 25 + 2 FOR ASCII_VAL(SUBSTRING(:BUF FROM :K * 25 + 1 FOR 1)));
    SUSPEND;
    I = I + 1;
  END
END^

/* Stores what DESK read on a page in one transaction: the text, its words and
   its index keys (TERMS, as PAGETERM_KEYS takes them; kept in PAGETERMNEW
   until they are moved, unless they do not fit a row), replacing what was
   there; then releases the claim. A page deleted meanwhile is left alone.
   STORED is 1 when the text was stored. */
CREATE OR ALTER PROCEDURE PAGETEXT_STORE (
  DOCNO INTEGER, PAGENO INTEGER,
  DESK VARCHAR(60) CHARACTER SET UTF8,
  IMAGESUM VARCHAR(40) CHARACTER SET ASCII,
  ENGINE VARCHAR(40) CHARACTER SET UTF8,
  LANGS VARCHAR(40) CHARACTER SET UTF8,
  CONTENT BLOB SUB_TYPE TEXT CHARACTER SET UTF8,
  WORDS BLOB SUB_TYPE TEXT CHARACTER SET UTF8,
  TERMS BLOB SUB_TYPE 0)
RETURNS (STORED SMALLINT)
AS
DECLARE VARIABLE ID INTEGER;
DECLARE VARIABLE CHANGED SMALLINT;
BEGIN
  STORED = 0;
  IF (NOT EXISTS (SELECT 1 FROM IMAGEFILE F WHERE F.DOCNO = :DOCNO AND F.PAGENO = :PAGENO)) THEN
    EXIT;
  CHANGED = 0;
  SELECT C.CHANGED FROM PAGECLAIM C
    WHERE C.DOCNO = :DOCNO AND C.PAGENO = :PAGENO AND C.DESK = :DESK INTO :CHANGED;
  SELECT T.PAGEID FROM PAGETEXT T WHERE T.DOCNO = :DOCNO AND T.PAGENO = :PAGENO INTO :ID;
  IF (ID IS NULL) THEN
  BEGIN
    ID = GEN_ID(GEN_PAGETEXT, 1);
    INSERT INTO PAGETEXT (PAGEID, DOCNO, PAGENO, STALE, IMAGESUM, ENGINE, LANGS, READAT, CONTENT, WORDS)
      VALUES (:ID, :DOCNO, :PAGENO, COALESCE(:CHANGED, 0), :IMAGESUM, :ENGINE, :LANGS, CURRENT_TIMESTAMP,
              :CONTENT, :WORDS);
  END
  ELSE
  BEGIN
    /* The waiting keys first: a desk moving them at this moment makes this
       wait until it is done, and then the moved keys are deleted too. */
    DELETE FROM PAGETERMNEW WHERE PAGEID = :ID;
    DELETE FROM PAGETERM WHERE PAGEID = :ID;
    UPDATE PAGETEXT SET STALE = COALESCE(:CHANGED, 0), IMAGESUM = :IMAGESUM, ENGINE = :ENGINE,
        LANGS = :LANGS, READAT = CURRENT_TIMESTAMP, CONTENT = :CONTENT, WORDS = :WORDS
      WHERE PAGEID = :ID;
  END
  IF (COALESCE(OCTET_LENGTH(:TERMS), 0) > 32000) THEN
    INSERT INTO PAGETERM (TERM, PAGEID) SELECT K.TERM, :ID FROM PAGETERM_KEYS(:TERMS) K;
  ELSE IF (OCTET_LENGTH(:TERMS) > 0) THEN
    INSERT INTO PAGETERMNEW (PAGEID, TERMS) VALUES (:ID, :TERMS);
  DELETE FROM PAGECLAIM C WHERE C.DOCNO = :DOCNO AND C.PAGENO = :PAGENO AND C.DESK = :DESK;
  STORED = 1;
END^

/* Moves the keys of PAGETERMNEW into PAGETERM, all in this transaction, once
   it holds ATLEAST pages or more; MERGED is how many pages were moved. Each
   row is deleted as it was read: one that a desk stored again meanwhile is
   an update conflict, and nothing is moved. The keys go into the index in
   its order, so that each leaf they land in is written once. */
CREATE OR ALTER PROCEDURE PAGETERM_MERGE (ATLEAST INTEGER)
RETURNS (MERGED INTEGER)
AS
DECLARE VARIABLE ID INTEGER;
DECLARE VARIABLE TERMS VARCHAR(32000) CHARACTER SET OCTETS;
BEGIN
  SELECT COUNT(*) FROM (SELECT FIRST (:ATLEAST) 1 AS ONE FROM PAGETERMNEW) INTO :MERGED;
  IF (MERGED < ATLEAST) THEN
  BEGIN
    MERGED = 0;
    EXIT;
  END
  MERGED = 0;
  FOR SELECT PAGEID, TERMS FROM PAGETERMNEW INTO :ID, :TERMS AS CURSOR WAITING DO
  BEGIN
    INSERT INTO PAGETERMMOVE (TERM, PAGEID) SELECT K.TERM, :ID FROM PAGETERM_KEYS(:TERMS) K;
    DELETE FROM PAGETERMNEW WHERE CURRENT OF WAITING;
    MERGED = MERGED + 1;
  END
  INSERT INTO PAGETERM (TERM, PAGEID) SELECT TERM, PAGEID FROM PAGETERMMOVE ORDER BY TERM, PAGEID;
  DELETE FROM PAGETERMMOVE;
END^

/* The image DESK claimed is the one whose text is stored (same SHA-1): the
   text is current again without reading it. */
CREATE OR ALTER PROCEDURE PAGETEXT_CONFIRM (
  DOCNO INTEGER, PAGENO INTEGER,
  DESK VARCHAR(60) CHARACTER SET UTF8)
AS
DECLARE VARIABLE CHANGED SMALLINT;
BEGIN
  CHANGED = 0;
  SELECT C.CHANGED FROM PAGECLAIM C
    WHERE C.DOCNO = :DOCNO AND C.PAGENO = :PAGENO AND C.DESK = :DESK INTO :CHANGED;
  UPDATE PAGETEXT T SET STALE = COALESCE(:CHANGED, 0)
    WHERE T.DOCNO = :DOCNO AND T.PAGENO = :PAGENO AND T.STALE = 1;
  DELETE FROM PAGECLAIM C WHERE C.DOCNO = :DOCNO AND C.PAGENO = :PAGENO AND C.DESK = :DESK;
END^

/* Gives a claim back unread (the reader failed or stopped). */
CREATE OR ALTER PROCEDURE PAGETEXT_RELEASE (
  DOCNO INTEGER, PAGENO INTEGER,
  DESK VARCHAR(60) CHARACTER SET UTF8)
AS
BEGIN
  DELETE FROM PAGECLAIM C WHERE C.DOCNO = :DOCNO AND C.PAGENO = :PAGENO AND C.DESK = :DESK;
END^

SET TERM ; ^

COMMIT;
