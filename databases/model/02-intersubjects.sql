/* Model database: the first level of the intersubject programmes tree. Programmes
   (ITEMTYPE 27) belong to no educational system; below them the tree reads sections and
   units the way it reads a subject's (KRV3_GETSUBJECTNEXTLEVEL). */

SET TERM ^ ;

/* Intersubject programmes of an education stage, in their order. CHILDCOUNT counts the
   sections and the units lying directly in the programme. */
CREATE PROCEDURE KRV3_GETINTRSUBJECTFIRSTLEVEL (EDUSTAGEID INTEGER)
RETURNS (ID INTEGER, NUM INTEGER, NAME VARCHAR(2000), EDULEVELID INTEGER, EDULEVELNAME VARCHAR(250),
         CHILDCOUNT INTEGER) AS
BEGIN
  FOR SELECT t.ID, t.NUM, t.NAME, t.EDULEVELID, l.NAME,
             (SELECT COUNT(*) FROM KRV3_EDUTREE c WHERE c.PARENTID = t.ID)
               + (SELECT COUNT(*) FROM KRV3_DE d WHERE d.TREEID = t.ID)
      FROM KRV3_EDUTREE t
      LEFT JOIN KRV_EDULEVELS l ON l.ID = t.EDULEVELID
      WHERE t.PARENTID IS NULL AND t.ITEMTYPE = 27 AND t.EDUSTAGEID = :EDUSTAGEID
      ORDER BY t.NUM, t.ID
      INTO :ID, :NUM, :NAME, :EDULEVELID, :EDULEVELNAME, :CHILDCOUNT
  DO SUSPEND;
END^

SET TERM ; ^
