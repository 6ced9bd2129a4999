// The shared data-access objects of the data module, by name, with their statements.
// X(name, statement); an empty statement is set at run time by the window that uses the object.
// Included only by OstrelDM.h and OstrelDM.cpp.
#define QV_SHARED_OBJECTS(X) \
    /* General */ \
    X(ADOQ_change, "") \
    X(ADODS_list, "") \
    /* Operators and rights */ \
    X(ADOQ_findsamery, "select * from [操作人员] where [操作人员]=:czry") \
    X(ADODS_gzry, "select [操作人员] from [操作人员] where [操作人员]<>'超级用户'") \
    X(ADOQ_czqx, "select [操作人员],[系统功能名称],[操作权限] from [工作人员操作权限] where [操作人员]=:czry") \
    X(ADODS_gzqx, "select * from [操作权限集合表]") \
    X(ADOQ_findgzqx, "select [操作权限] from [工作人员操作权限] where [操作人员]=:czry and [系统功能名称]=:gnmc") \
    /* Settings, goods and lookups */ \
    X(ADODS_txxm, "select * from [提醒项目]") \
    X(ADODS_jfsz, "select * from [积分设置]") \
    X(ADODS_czkdj, "select * from [储值卡等级]") \
    X(ADOQ_czkdjxx, "select * from [储值卡等级] where [会员卡等级]=:hykjb") \
    X(ADODS_yhfs, "select [编号],[优惠名称],[优惠种类],[优惠说明] from [优惠方式]") \
    X(ADOQ_yhmcxx, "select * from [优惠方式] where [优惠名称]=:yhmc") \
    X(ADODS_splb, "select * from [商品类别]") \
    X(ADODS_listsplb, "select * from [商品类别]") \
    X(ADODS_spxx, "select * from [商品信息] order by [商品编号]") \
    X(ADOQ_spbhxx, "select * from [商品信息] where [商品编号]=:spbh") \
    X(ADODS_spxm, "select [商品编号],[商品名称],[预售单价] as [单价] from [商品信息]") \
    X(ADODS_jfsp, "select * from [积分商品]") \
    X(ADOQ_jfspxx, "select * from [积分商品] where [商品编号]=:spbh") \
    X(ADODS_dhsp, "select * from [兑换商品]") \
    X(ADODS_ygxx, "select * from [员工信息]") \
    X(ADODS_ygxm, "select [员工姓名] from [员工信息]") \
    /* Members */ \
    X(ADOQ_hykhxx, "select * from [会员信息] where [会员卡号]=:hykh") \
    X(ADODS_hyxx, "select [会员卡号],[加入日期],[会员姓名],[性别],[优惠方式],[会员卡等级],[联系地址],[其它信息],[会员积分],[累计消费],[卡内余额],[剩余次数],[联系电话],[固定电话],[证件号码],[出生日期],[单位职业],[电子邮件],[备注] from [会员信息]  order by [会员卡号]") \
    X(ADODS_hydjxx, "select [会员卡号],[加入日期],[会员姓名] as [姓名],[性别],[优惠方式],[会员卡等级],[会员积分],[卡内余额],[累计消费],[剩余次数],[联系地址],[联系电话],[单位职业],[电子邮件],[介绍人] from [会员信息] order by [会员卡号]") \
    X(ADODS_jsrxx, "select [会员卡号],[会员姓名],[加入日期],[联系电话],[联系地址] from [会员信息] where [会员卡号]<>'0000' order by [会员卡号]") \
    X(ADODS_listdjhy, "select [会员卡号],[会员姓名],[介绍人] from [会员信息] where [会员卡号]<>'0000' order by [会员卡号]") \
    X(ADODS_zrhy, "select [会员卡号],[会员姓名],[联系电话],[联系地址] from [会员信息] order by [会员卡号]") \
    X(ADODS_txhy, "select [会员卡号],[会员姓名],[联系电话],[联系地址] from [会员信息] order by [会员卡号]") \
    X(ADODS_xfhy, "select [会员卡号],[会员姓名],[会员卡等级] as [会员等级],[联系电话],[联系地址] from [会员信息] order by [会员卡号]") \
    X(ADODS_listhyxx, "select [会员卡号],[会员姓名],[卡内余额],[出生日期] from [会员信息]") \
    /* Count cards */ \
    X(ADODS_jcsp, "select [商品编号] as [服务编号],[商品名称] as [服务名称],[预售单价] as [售价] from [商品信息] order by [商品编号]") \
    X(ADODS_tmpjccz, "select * from [临时计次充值]") \
    X(ADOQ_jcczxx, "select * from [会员计次充值] where [会员卡号]=:hykh and [服务编号]=:fwbh") \
    X(ADOQ_hyjcxx, "select [服务编号],[服务名称],[交费金额],[可用次数],[交费日期] from [会员计次充值] where [会员卡号]=:hykh order by [交费日期]") \
    X(ADODS_tmpxfcs, "select * from [临时消费次数]") \
    /* Consumption */ \
    /* newest bill first: by day, then by the sequence as a number (past 999 it has four digits) */ \
    X(ADOQ_xfxx, "select [消费编号],[消费日期],[消费金额],[消费次数],[所得积分],[消费备注] from [会员消费] where [会员卡号]=:hykh order by substr([消费编号],1,8) DESC,length([消费编号]) DESC,[消费编号] DESC") \
    X(ADOQ_xfspxx, "select [商品名称],([单价]*[折扣率]) as [单价],[数量],[折后金额] as [合计金额] from [消费商品] where [消费编号]=:xfbh") \
    X(ADOQ_xfspxfbh, "select * from [消费商品] where [消费编号]=:xfbh") \
    X(ADODS_spxx1, "select [商品编号],[商品名称],[预售单价] as [单价],[数量],[最低折扣] from [商品信息] order by [商品编号]") \
    X(ADODS_xzxfsp, "select [商品编号] as [编号],[商品名称],[预售单价] as [单价],[数量] as [库存量],[最低折扣] from [商品信息]") \
    X(ADODS_tmpxfsp, "select * from [临时消费商品]") \
    X(ADODS_syyg, "select * from [所有员工]") \
    X(ADODS_tmptc, "select [员工姓名],[提成金额] from [临时提成]") \
    X(ADODS_tmpygtc, "select * from [临时员工提成]") \
    X(ADOQ_gzd, "select * from [挂帐单] where [会员卡号]=:hykh and [挂帐单号] in (select [消费编号] from [会员消费] where [会员卡号]=:hykh and [结帐状态]='挂单')") \
    /* Points and redemption */ \
    X(ADOQ_jfhsp, "select [兑换日期],[商品编号],[商品名称],[兑换数量],[兑换分数],[剩余积分] from [兑换商品记录] where [会员卡号]=:hykh") \
    X(ADODS_dhspqd, "select [商品编号],[商品名称],[库存数量],[兑换积分] from [兑换商品]") \
    X(ADODS_tmpdhsp, "select * from [临时兑换商品]") \
    /* Reminders */ \
    X(ADODS_mrtx, "select * from [每日提醒]") \
    X(ADOQ_mrdqtx, "select [到期提醒].[会员卡号],[会员信息].[会员姓名],[到期提醒].[事件名称] as [提醒事件],[到期提醒].[到期时间] as [提醒时间] from [到期提醒],[会员信息] where [到期提醒].[会员卡号]=[会员信息].[会员卡号] and [到期提醒].[到期时间]=:txsj") \
    X(ADODS_sjtx, "select * from [事件提醒]") \
    X(ADODS_tmpsjtx, "select * from [临时事件提醒] order by [编号] DESC") \
    X(ADODS_tmpgrtx, "select * from [临时个人提醒]") \
    X(ADOQ_xfdqtx, "") \
    X(ADOQ_hydqtx, "select [编号],[事件名称],[到期时间],[备注] from [到期提醒] where [会员卡号]=:hykh order by [到期时间] DESC") \
    X(ADODS_sjmc, "select * from [事件名称]") \
    X(ADOQ_dqtx, "") \
    /* Statistics */ \
    X(ADODS_hyqktj, "select [会员卡号],[加入日期],[会员姓名],[性别],[优惠方式],[会员卡等级],[联系地址],[其它信息],[会员积分],[累计消费],[卡内余额],[剩余次数],[联系电话],[固定电话],[证件号码],[出生日期],[单位职业],[电子邮件],[备注] from [会员信息]  order by [会员卡号]") \
    X(ADODS_hyqk, "") \
    X(ADODS_csrqtj, "select * from [出生日期统计] order by [出生日期]") \
    X(ADOQ_hyxfhz, "select * from [会员消费] where [消费日期]>=:time1 and [消费日期]<=:time2 order by [消费日期]") \
    X(ADOQ_hyxfhzmx, "select [商品编号],[商品名称],[单价],[数量],[折扣率],[折后金额] from [消费商品] where [消费编号]=:xfbh order by [商品编号]") \
    X(ADOQ_hyxfmx, "select [消费日期],[会员卡号],[会员姓名],[优惠方式],[会员卡等级],[商品编号],[商品名称],[单价],[数量],[折扣率],[折后金额],[操作员] from [消费商品] where [消费日期]>=:time1 and [消费日期]<=:time2 order by [消费日期]") \
    X(ADOQ_hyxfph, "select * from [会员消费] where [消费日期]>=:begintime and [消费日期]<=:endtime") \
    X(ADODS_hyxfph, "select * from [会员消费排行] order by [消费总额] DESC") \
    X(ADOQ_hyxfphxx, "select *from [会员消费排行] where [会员卡号]=:hykh") \
    X(ADOQ_hycz, "select * from [会员充值] where [交费日期]>=:time1 and [交费日期]<=:time2 order by [交费日期]") \
    X(ADOQ_dhsptj, "select [会员卡号],[会员姓名],[兑换日期],[商品编号],[商品名称],[兑换数量],[兑换分数] from [兑换商品记录] where [兑换日期]>=:time1 and [兑换日期]<=:time2 order by [兑换日期]") \
    X(ADODS_kcsptj, "select [商品编号],[商品名称],[单位],[预售单价],[进货单价],[数量],([进货单价]*[数量]) as [库存总价],[最低折扣],[所属类别] from [商品信息]") \
    X(ADOQ_spjth, "select [商品进退单].[日期],[商品进退单].[商品编号],[商品名称],[进货单价] as [进价],[预售单价] as [售价],[商品进退单].[数量] as [进货数量],([商品进退单].[数量]*[进货单价]) as [进货总价],[所属类别],[操作员],[备注] from [商品进退单],[商品信息] where [日期]>=:time1 and [日期]<=:time2 and [商品进退单].[商品编号]=[商品信息].[商品编号] order by [日期]") \
    X(ADOQ_spxfhzmx, "select * from [消费商品] where [消费日期]>=:begintime and [消费日期]<=:endtime") \
    X(ADODS_spxfhz, "select * from [商品消费汇总] order by [商品编号]") \
    X(ADOQ_spxfhzxx, "select * from [商品消费汇总] where [商品编号]=:spbh") \
    X(ADOQ_spxfmx, "select [消费日期],[所属类别],[商品编号],[商品名称],[单价],[数量],[折扣率],[折后金额],[操作员] from [消费商品] where [消费日期]>=:time1 and [消费日期]<=:time2 order by [消费日期]") \
    X(ADOQ_ygtchz, "select [员工姓名],[提成比例],[数量],[消费金额],[提成类别] from [员工提成] where [日期]>=:begintime and [日期]<=:endtime") \
    X(ADOQ_ygtcmx, "select [提成比例],[日期],[会员卡号],[会员姓名],[数量],[消费金额],[提成类别] from [员工提成] where [员工姓名]=:ygxm and [日期]>=:begintime and [日期]<=:endtime") \
    X(ADODS_ygtchz, "select * from [员工提成汇总]") \
    X(ADOQ_ygtchzxx, "select * from [员工提成汇总] where [员工姓名]=:ygxm") \
    X(ADODS_ygtcmx, "select * from [员工提成明细] order by [日期]")
