/* Role of the programs that work with the model (korvel3 and tessora connect with
   sql_role_name=krv_role). Its rights are given in grants.sql, once every object exists.
   Users of a server get the role from its administrator: GRANT KRV_ROLE TO <user>. */

CREATE ROLE KRV_ROLE;
