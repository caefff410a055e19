-- The SL 323-2005 tables of database type 0 (TYPE=0) on MariaDB:
-- the ministry's standard layout.
-- The names carry no owner: the tables go into the database of the
-- session, and PRENAME names that database.
-- For example:
--   mariadb -e "CREATE DATABASE wds CHARACTER SET utf8mb4" && mariadb wds < schema/mariadb/sl323_type0.sql
-- Generated from sl323/standard_tables.cpp by sl323schema (schemagen/);
-- bash scripts/schema writes it again. Change the source, not this file.

CREATE TABLE ST_STBPRP_B (
  STCD char(8) NOT NULL,
  STNM varchar(30),
  RVNM varchar(30),
  HNNM varchar(30),
  BSNM varchar(30),
  LGTD numeric(10,6),
  LTTD numeric(10,6),
  STLC varchar(50),
  ADDVCD char(6),
  DTMNM varchar(16),
  DTMEL numeric(7,3),
  DTPR numeric(7,3),
  STTP char(2),
  FRGRD char(1),
  ESSTYM char(6),
  BGFRYM char(6),
  ATCUNIT varchar(20),
  ADMAUTH varchar(20),
  LOCALITY varchar(10),
  STBK char(1),
  STAZT numeric(4),
  DSTRVM numeric(6,1),
  DRNA numeric(7),
  PHCD char(6),
  USFL char(1),
  COMMENTS varchar(200),
  MODITIME datetime,
  PRIMARY KEY (STCD)
);

CREATE TABLE ST_PPTN_R (
  STCD char(8) NOT NULL,
  TM datetime NOT NULL,
  DRP numeric(5,1),
  INTV numeric(5,2),
  PDR numeric(5,2),
  DYP numeric(5,1),
  WTH char(1),
  PRIMARY KEY (STCD,TM)
);

CREATE TABLE ST_RIVER_R (
  STCD char(8) NOT NULL,
  TM datetime NOT NULL,
  Z numeric(7,3),
  Q numeric(9,3),
  XSA numeric(9,3),
  XSAVV numeric(5,3),
  XSMXV numeric(5,3),
  FLWCHRCD char(1),
  WPTN char(1),
  MSQMT char(1),
  MSAMT char(1),
  MSVMT char(1),
  PRIMARY KEY (STCD,TM)
);

CREATE TABLE ST_RSVR_R (
  STCD char(8) NOT NULL,
  TM datetime NOT NULL,
  RZ numeric(7,3),
  INQ numeric(9,3),
  W numeric(9,3),
  BLRZ numeric(7,3),
  OTQ numeric(9,3),
  RWCHRCD char(1),
  RWPTN char(1),
  INQDR numeric(5),
  MSQMT char(1),
  PRIMARY KEY (STCD,TM)
);

CREATE TABLE ST_PUMP_R (
  STCD char(8) NOT NULL,
  TM datetime NOT NULL,
  PPUPZ numeric(7,3),
  PPDWZ numeric(7,3),
  OMCN numeric(3),
  OMPWR numeric(5),
  PMPQ numeric(9,3),
  PPWCHRCD char(1),
  PPUPWPTN char(1),
  PPDWWPTN char(1),
  MSQMT char(1),
  PDCHCD char(1),
  PRIMARY KEY (STCD,TM)
);

CREATE TABLE ST_WAS_R (
  STCD char(8) NOT NULL,
  TM datetime NOT NULL,
  UPZ numeric(7,3),
  DWZ numeric(7,3),
  TGTQ numeric(9,3),
  SWCHRCD char(1),
  SUPWPTN char(1),
  SDWWPTN char(1),
  MSQMT char(1),
  PRIMARY KEY (STCD,TM)
);
