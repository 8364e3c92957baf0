<?xml version="1.0" encoding="UTF-8"?>
<!-- Turns Report_User.xml into the report page: the days missing from the period with
     the reason, the weekdays without a statement in years the trading calendar does not
     cover, the account summary with the parts of its total profit and the equity
     curve (the picture ReportCurve.png the program draws from the AccountHis points
     beside the file), the closed lots, the lots held at the end and the trade statistics
     per instrument and side. The lots' profits are measured from their open prices.
     Tables carry their borders as attributes, so that simple HTML views draw them as
     well. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>

  <xsl:template match="/Report">
    <html><head><title>交易及账户报告</title></head>
    <body>
      <h2 align="center">交易及账户报告</h2>
      <p>投资者：<xsl:value-of select="Summary/Investor/@id"/>　<xsl:value-of select="Summary/Investor/@name"/>
        　报告期：<xsl:value-of select="Summary/Reportperiod"/></p>
      <xsl:apply-templates select="Summary/MissingDays"/>
      <xsl:apply-templates select="Summary/UncoveredDays"/>
      <xsl:apply-templates select="Account"/>
      <xsl:apply-templates select="ClosedPositions"/>
      <xsl:apply-templates select="DeliveredPositions"/>
      <xsl:apply-templates select="ActivePositions"/>
      <xsl:apply-templates select="TradeStat"/>
    </body></html>
  </xsl:template>

  <xsl:template match="MissingDays">
    <h3>缺少结算单的日期（共 <xsl:value-of select="count(Day)"/> 天，报告中未含这些日期）</h3>
    <table border="1" cellspacing="0" cellpadding="3">
      <tr><th>日期</th><th>原因</th></tr>
      <xsl:for-each select="Day">
        <tr><td><xsl:value-of select="@date"/></td><td><xsl:value-of select="@reason"/></td></tr>
      </xsl:for-each>
    </table>
  </xsl:template>

  <xsl:template match="UncoveredDays">
    <h3>交易日历未收录的日期（共 <xsl:value-of select="count(Day)"/> 天，报告中未含这些日期）</h3>
    <p>交易日历不含这些日期所在年份的休市安排，无法判断这些没有结算单的工作日是否为交易日。在用户目录的 TradingCalendar.xml 中加入该年的休市日即可。</p>
    <table border="1" cellspacing="0" cellpadding="3">
      <tr><th>日期</th><th>原因</th></tr>
      <xsl:for-each select="Day">
        <tr><td><xsl:value-of select="@date"/></td><td><xsl:value-of select="@reason"/></td></tr>
      </xsl:for-each>
    </table>
  </xsl:template>

  <xsl:template match="Account">
    <h3>账户概要</h3>
    <table border="1" cellspacing="0" cellpadding="3">
      <tr><th align="left">期初权益</th><td align="right"><xsl:value-of select="StartBalance"/></td></tr>
      <tr><th align="left">手续费</th><td align="right"><xsl:value-of select="Commission"/></td></tr>
      <tr><th align="left">出入金</th><td align="right"><xsl:value-of select="CashInOut"/></td></tr>
      <tr><th align="left">总盈亏</th><td align="right"><xsl:value-of select="TotalProfit"/></td></tr>
      <xsl:if test="CloseProfit">
        <tr><th align="left">　其中：平仓盈亏（逐笔）</th><td align="right"><xsl:value-of select="CloseProfit"/></td></tr>
        <tr><th align="left">　加：到期交割盈亏（逐笔）</th><td align="right"><xsl:value-of select="DeliveryProfit"/></td></tr>
        <tr><th align="left">　加：期末持仓浮动盈亏</th><td align="right"><xsl:value-of select="FloatProfit"/></td></tr>
        <tr><th align="left">　减：期初持仓浮动盈亏</th><td align="right"><xsl:value-of select="StartFloatProfit"/></td></tr>
      </xsl:if>
      <tr><th align="left">其他</th><td align="right"><xsl:value-of select="Others"/></td></tr>
      <tr><th align="left">期末权益</th><td align="right"><xsl:value-of select="EndBalance"/></td></tr>
      <tr><th align="left">占用保证金</th><td align="right"><xsl:value-of select="UseMargin"/></td></tr>
      <tr><th align="left">冻结资金</th><td align="right"><xsl:value-of select="Frozen"/></td></tr>
      <tr><th align="left">可用资金</th><td align="right"><xsl:value-of select="Available"/></td></tr>
    </table>
    <xsl:if test="normalize-space(AccountHis) != ''">
      <h3>权益曲线 <xsl:value-of select="AccountHis/@minx"/>-<xsl:value-of select="AccountHis/@maxx"/>
        （<xsl:value-of select="AccountHis/@miny"/> 至 <xsl:value-of select="AccountHis/@maxy"/>）</h3>
      <p><img src="ReportCurve.png" alt="权益曲线"/></p>
    </xsl:if>
  </xsl:template>

  <xsl:template match="ClosedPositions">
    <h3>平仓记录（平仓盈亏 <xsl:value-of select="CloseProfit"/>，逐笔）</h3>
    <table border="1" cellspacing="0" cellpadding="3" width="100%">
      <tr><th>交易所</th><th>合约</th><th>手数</th><th>开仓日期</th><th>平仓日期</th>
        <th>买开价</th><th>卖开价</th><th>买平价</th><th>卖平价</th><th>平仓盈亏（逐笔）</th></tr>
      <xsl:for-each select="Position">
        <tr><td><xsl:value-of select="Exchange"/></td><td><xsl:value-of select="InstrumentID"/></td>
          <td align="right"><xsl:value-of select="Volume"/></td><td><xsl:value-of select="OpenDateTime"/></td>
          <td><xsl:value-of select="CloseDateTime"/></td><td align="right"><xsl:value-of select="OpenBuyPrice"/></td>
          <td align="right"><xsl:value-of select="OpenSellPrice"/></td>
          <td align="right"><xsl:value-of select="CloseBuyPrice"/></td>
          <td align="right"><xsl:value-of select="CloseSellPrice"/></td>
          <td align="right"><xsl:value-of select="CloseProfit"/></td></tr>
      </xsl:for-each>
    </table>
  </xsl:template>

  <xsl:template match="DeliveredPositions">
    <h3>到期交割记录（交割盈亏 <xsl:value-of select="DeliveryProfit"/>，逐笔）</h3>
    <table border="1" cellspacing="0" cellpadding="3" width="100%">
      <tr><th>交易所</th><th>合约</th><th>手数</th><th>开仓日期</th><th>交割日期</th>
        <th>买开价</th><th>卖开价</th><th>交割价</th><th>交割盈亏（逐笔）</th></tr>
      <xsl:for-each select="Position">
        <tr><td><xsl:value-of select="Exchange"/></td><td><xsl:value-of select="InstrumentID"/></td>
          <td align="right"><xsl:value-of select="Volume"/></td><td><xsl:value-of select="OpenDateTime"/></td>
          <td><xsl:value-of select="CloseDateTime"/></td><td align="right"><xsl:value-of select="OpenBuyPrice"/></td>
          <td align="right"><xsl:value-of select="OpenSellPrice"/></td>
          <td align="right"><xsl:value-of select="concat(CloseBuyPrice, CloseSellPrice)"/></td>
          <td align="right"><xsl:value-of select="CloseProfit"/></td></tr>
      </xsl:for-each>
    </table>
  </xsl:template>

  <xsl:template match="ActivePositions">
    <h3>期末持仓（浮动盈亏 <xsl:value-of select="FloatProfit"/>，占用保证金 <xsl:value-of select="UseMargin"/>）</h3>
    <!-- The price the lots are valued at: a statement's settlement price, or the current
         day's last price, as each row names it. -->
    <xsl:variable name="price" select="normalize-space(Position[1]/CloseDateTime)"/>
    <table border="1" cellspacing="0" cellpadding="3" width="100%">
      <tr><th>交易所</th><th>合约</th><th>手数</th><th>开仓日期</th><th>买开价</th><th>卖开价</th>
        <th><xsl:value-of select="$price"/><xsl:if test="$price = ''">结算价</xsl:if></th>
        <th>浮动盈亏（逐笔）</th><th>保证金</th><th>投保</th></tr>
      <xsl:for-each select="Position">
        <tr><td><xsl:value-of select="Exchange"/></td><td><xsl:value-of select="InstrumentID"/></td>
          <td align="right"><xsl:value-of select="Volume"/></td><td><xsl:value-of select="OpenDateTime"/></td>
          <td align="right"><xsl:value-of select="normalize-space(OpenBuyPrice)"/></td>
          <td align="right"><xsl:value-of select="normalize-space(OpenSellPrice)"/></td>
          <td align="right"><xsl:value-of select="normalize-space(concat(CloseBuyPrice, CloseSellPrice))"/></td>
          <td align="right"><xsl:value-of select="FloatProfit"/></td>
          <td align="right"><xsl:value-of select="UseMargin"/></td><td><xsl:value-of select="Hedge"/></td></tr>
      </xsl:for-each>
    </table>
  </xsl:template>

  <xsl:template name="figures">
    <td align="right"><xsl:value-of select="TradeCount"/></td><td align="right"><xsl:value-of select="Volume"/></td>
    <td align="right"><xsl:value-of select="NetProfit"/></td>
    <td align="right"><xsl:value-of select="AvgProfitPerTrade"/></td>
    <td align="right"><xsl:value-of select="AvgProfitPerHand"/></td>
  </xsl:template>

  <xsl:template match="TradeStat">
    <h3>交易统计</h3>
    <table border="1" cellspacing="0" cellpadding="3" width="100%">
      <tr><th></th><th>交易次数</th><th>手数</th><th>净盈亏</th><th>每笔平均</th><th>每手平均</th></tr>
      <tr><th align="left">合计</th><xsl:call-template name="figures"/></tr>
      <xsl:for-each select="Stat">
        <tr><th align="left"><xsl:value-of select="@name"/></th><xsl:call-template name="figures"/></tr>
        <xsl:for-each select="Stat">
          <tr><th align="left">　<xsl:value-of select="@name"/></th><xsl:call-template name="figures"/></tr>
          <xsl:for-each select="Stat">
            <tr><th align="left">　　<xsl:value-of select="@name"/></th><xsl:call-template name="figures"/></tr>
          </xsl:for-each>
        </xsl:for-each>
      </xsl:for-each>
    </table>
  </xsl:template>
</xsl:stylesheet>
