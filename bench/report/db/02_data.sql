SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE m INTEGER = 1;
  DECLARE d INTEGER;
  DECLARE id INTEGER = 1;
BEGIN
  WHILE (m <= 3000) DO
  BEGIN
    INSERT INTO BR_MASTER VALUES (:m, :m, 'Тема ' || :m || ': изучение раздела программы', :m * 0.5);
    d = 1;
    WHILE (d <= 7) DO
    BEGIN
      INSERT INTO BR_DETAIL VALUES (:id, :m, :d, 'Элемент ' || :m || '.' || :d || ' содержания темы');
      id = id + 1;
      d = d + 1;
    END
    m = m + 1;
  END
END^
SET TERM ; ^
